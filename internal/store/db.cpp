/*
 * Runs SQL on one SQLite connection, with a cache of prepared statements and rows copied into
 * variants. A call on Datenbank locks through sperren, then execGesperrt or queryGesperrt
 * prepares, binds, steps and notes whether a write failed or was stored. Begin moves the lock into
 * a Transaktion, whose calls go straight to those two functions and never lock again. txBesitzer_
 * holds the thread of the open transaction, so that a direct call from the same thread gets an
 * error instead of waiting for itself. Commit, Rollback or the destructor gives the connection
 * back.
 */
#include "internal/store/db.h"

#include <cctype>
#include <cstring>

#include "internal/basis/format.h"

namespace zelto::store {

namespace {

const Fehler& errGeschlossen() {
  static const Fehler f = Fehler::Kennung("store: Datenbank geschlossen");
  return f;
}

Fehler errSelbeTransaktion() {
  return Fehler(
      "store: die Datenbank wird in einer offenen Transaktion desselben Ablaufs direkt benutzt (Verklemmung "
      "vermieden)");
}

// Result codes that mean the database could not be written: the file or its
// disk read-only, the disk full, an I/O error.
bool istSchreibfehler(int rc) {
  // Extended codes keep the primary code in the low byte: SQLITE_IOERR_WRITE is 778, and 778 &
  // 0xff is 10, SQLITE_IOERR.
  switch (rc & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_IOERR:
      return true;
    default:
      return false;
  }
}

bool beginntMit(std::string_view sql, std::string_view wort) {
  // Only sql is converted to upper case, so wort must be given in capitals. The match is a plain
  // prefix test at the first character: "begin immediate" matches "BEGIN", but a leading blank or
  // comment prevents a match.
  if (sql.size() < wort.size()) return false;
  for (size_t i = 0; i < wort.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(sql[i])) != wort[i]) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- Zeile

int64_t Zeile::Ganz(size_t i) const {
  // at() throws for an index beyond the row. A double loses its fraction (2.9 gives 2), a text
  // counts up to the first character that is no digit ("12abc" gives 12, "abc" gives 0), and a
  // blob reads as 0.
  const Wert& w = werte_.at(i);
  if (auto p = std::get_if<int64_t>(&w)) return *p;
  if (auto p = std::get_if<double>(&w)) return static_cast<int64_t>(*p);
  if (auto p = std::get_if<std::string>(&w)) return std::strtoll(p->c_str(), nullptr, 10);
  return 0;
}

double Zeile::Gleit(size_t i) const {
  const Wert& w = werte_.at(i);
  if (auto p = std::get_if<double>(&w)) return *p;
  if (auto p = std::get_if<int64_t>(&w)) return static_cast<double>(*p);
  if (auto p = std::get_if<std::string>(&w)) return std::strtod(p->c_str(), nullptr);
  return 0;
}

std::string Zeile::Text(size_t i) const {
  const Wert& w = werte_.at(i);
  if (auto p = std::get_if<std::string>(&w)) return *p;
  // A blob comes back as its raw bytes, which need not be valid text.
  if (auto p = std::get_if<Blob>(&w)) return p->bytes;
  if (auto p = std::get_if<int64_t>(&w)) return std::to_string(*p);
  if (auto p = std::get_if<double>(&w)) return Format("%v", *p);
  return "";
}

std::optional<int64_t> Zeile::GanzOderNull(size_t i) const {
  // Keeps NULL apart from a stored 0, which Ganz alone cannot do.
  if (IstNull(i)) return std::nullopt;
  return Ganz(i);
}

// ---------------------------------------------------------------- Datenbank

Ergebnis<std::shared_ptr<Datenbank>> Datenbank::Oeffnen(const std::string& pfad, bool nurLesen) {
  sqlite3* db = nullptr;
  // Opened read-only, a missing file is an error and is not created. NOFOLLOW refuses a path that
  // contains a symbolic link.
  int flags = (nurLesen ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
              SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
  int rc = sqlite3_open_v2(pfad.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails; it carries the message and still
    // has to be closed. It is null only when no memory was left for it, and closing null does
    // nothing.
    Fehler f(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    f.MitCode(rc);
    sqlite3_close_v2(db);
    return Fehlschlag(f);
  }
  sqlite3_extended_result_codes(db, 1);
  // The constructor is private, so make_shared cannot be used. The object must live in a
  // shared_ptr because Begin calls shared_from_this.
  auto d = std::shared_ptr<Datenbank>(new Datenbank(db));
  if (const char* name = sqlite3_db_filename(db, "main")) d->pfad_ = name;
  return d;
}

Datenbank::~Datenbank() {
  // Statements are finalized before the connection closes; otherwise SQLite would keep it alive
  // for them. An open Transaktion holds a shared_ptr, so this never runs during one.
  cacheLeeren();
  if (db_) sqlite3_close_v2(db_);
}

bool Datenbank::Offen() const {
  std::lock_guard<std::mutex> l(mutex_);
  return db_ != nullptr;
}

void Datenbank::cacheLeeren() {
  // Invalidates every pointer vorbereiten has handed out, so the caller must hold the connection
  // and have no statement in use.
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  cache_.clear();
}

Ergebnis<> Datenbank::Schliessen() {
  Fehler fehler;
  auto l = sperren(fehler);
  if (!l.owns_lock()) return Fehlschlag(fehler);
  cacheLeeren();
  int rc = sqlite3_close_v2(db_);
  db_ = nullptr;
  // The handle is gone by now, so the text comes from the code alone. A second call does not get
  // this far: sperren reports the closed database.
  if (rc != SQLITE_OK) return Fehlschlag(Fehlerf("store: schließen: %s", sqlite3_errstr(rc)));
  return {};
}

std::unique_lock<std::mutex> Datenbank::sperren(Fehler& fehler) {
  // Checked before locking, because std::mutex is not recursive and the thread would wait for
  // itself for ever. The value is atomic since it is read here without the mutex. Callers
  // recognise failure by a lock that owns nothing.
  if (txBesitzer_.load() == std::this_thread::get_id()) {
    fehler = errSelbeTransaktion();
    return {};
  }
  std::unique_lock<std::mutex> l(mutex_);
  // Tested only under the lock: Schliessen may have run while this thread was waiting.
  if (!db_) {
    fehler = Fehlerf("%w", errGeschlossen());
    return {};
  }
  return l;
}

Fehler Datenbank::fehlerAusDb(int rc) const {
  // sqlite3_errmsg describes the latest call on the connection, so this has to run before any
  // other SQLite call, including the reset of the statement.
  Fehler f(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
  f.MitCode(rc);
  return f;
}

std::optional<Fehler> Datenbank::Schreibfehler() const {
  // Uses its own mutex, not mutex_, which a transaction holds for its whole length.
  std::lock_guard<std::mutex> l(schreibfehlerMutex_);
  return schreibfehler_;
}

void Datenbank::schreibenVermerken(sqlite3_stmt* stmt, std::string_view sql, int rc, const Fehler* fehler,
                                   bool geaendert) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    // Other failures, such as a violated constraint, say nothing about whether the file can be
    // written and leave an earlier note as it is.
    if (!istSchreibfehler(rc)) return;
    std::lock_guard<std::mutex> l(schreibfehlerMutex_);
    schreibfehler_ = fehler ? *fehler : fehlerAusDb(rc);
    return;
  }
  // A write counts once it has changed rows and is stored: at once outside a
  // transaction, with the commit inside one. Settings of the connection, and
  // a statement that changed nothing (CREATE … IF NOT EXISTS), are no write.
  if (!stmt || beginntMit(sql, "PRAGMA")) return;
  // Read after the statement has run: autocommit is off inside a transaction and on again once a
  // COMMIT has succeeded.
  const bool inTransaktion = !sqlite3_get_autocommit(db_);
  bool gespeichert = false;
  if (beginntMit(sql, "BEGIN")) {
    // Also clears a mark left by a transaction that was rolled back, since ROLLBACK does not touch
    // it.
    txGeschrieben_ = false;
  } else if (beginntMit(sql, "COMMIT") || beginntMit(sql, "END")) {
    // Example: BEGIN sets the mark to false, an UPDATE of 3 rows sets it to true, and COMMIT then
    // counts as a stored write and clears the note. If the transaction only read, the mark stays
    // false and an earlier error remains.
    gespeichert = txGeschrieben_ && !inTransaktion;
    txGeschrieben_ = false;
  } else if (!sqlite3_stmt_readonly(stmt) && geaendert) {
    if (inTransaktion) txGeschrieben_ = true;
    else gespeichert = true;
  }
  if (!gespeichert) return;
  std::lock_guard<std::mutex> l(schreibfehlerMutex_);
  schreibfehler_.reset();
}

Ergebnis<sqlite3_stmt*> Datenbank::vorbereiten(std::string_view sql) {
  std::string schluessel(sql);
  // The key is the exact SQL text, so values belong in parameters; written into the text, each
  // value would take an entry of its own. The cache owns the statement, and callers must not
  // finalize it.
  if (auto it = cache_.find(schluessel); it != cache_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  const char* rest = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &rest);
  if (rc != SQLITE_OK) return Fehlschlag(fehlerAusDb(rc));
  // SQLite reports success without a statement for text that is empty or only a comment.
  if (!stmt) return Fehlschlag("store: leere Anweisung");
  // Must happen before the new statement is added, or it would be finalized too. With 256 entries
  // one more is added; with 257 the cache is emptied first and restarts with one.
  if (cache_.size() > 256) cacheLeeren();
  cache_.emplace(std::move(schluessel), stmt);
  return stmt;
}

namespace {

Ergebnis<> binden(sqlite3* db, sqlite3_stmt* stmt, const std::vector<Wert>& p) {
  // SQLite would treat a parameter that was never bound as NULL, so a wrong count is refused. Two
  // placeholders and one value give "store: 2 Parameter erwartet, 1 erhalten".
  int erwartet = sqlite3_bind_parameter_count(stmt);
  if (erwartet != static_cast<int>(p.size()))
    return Fehlschlag(Format("store: %d Parameter erwartet, %d erhalten", erwartet, p.size()));
  for (size_t i = 0; i < p.size(); ++i) {
    // SQLite numbers parameters from 1, the vector from 0.
    int idx = static_cast<int>(i) + 1;
    int rc = std::visit(
        [&](const auto& v) -> int {
          using T = std::decay_t<decltype(v)>;
          // SQLITE_TRANSIENT makes SQLite copy texts and blobs, so the statement does not depend
          // on the lifetime of p. An empty string or blob is bound with length 0, not as NULL.
          if constexpr (std::is_same_v<T, std::monostate>) return sqlite3_bind_null(stmt, idx);
          else if constexpr (std::is_same_v<T, int64_t>) return sqlite3_bind_int64(stmt, idx, v);
          else if constexpr (std::is_same_v<T, double>) return sqlite3_bind_double(stmt, idx, v);
          else if constexpr (std::is_same_v<T, std::string>)
            return sqlite3_bind_text64(stmt, idx, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
          else return sqlite3_bind_blob64(stmt, idx, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
        },
        p[i]);
    if (rc != SQLITE_OK) {
      Fehler f(sqlite3_errmsg(db));
      f.MitCode(rc);
      return Fehlschlag(f);
    }
  }
  return {};
}

Zeile zeileLesen(sqlite3_stmt* stmt) {
  int n = sqlite3_column_count(stmt);
  std::vector<Wert> werte;
  werte.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    switch (sqlite3_column_type(stmt, i)) {
      case SQLITE_INTEGER: werte.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, i))); break;
      case SQLITE_FLOAT: werte.emplace_back(sqlite3_column_double(stmt, i)); break;
      case SQLITE_TEXT: {
        // The text is fetched before its length, because sqlite3_column_bytes then counts the
        // UTF-8 form just returned. The copy is needed since the pointer is valid only until the
        // next step or reset.
        auto t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        werte.emplace_back(std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
        break;
      }
      case SQLITE_BLOB: {
        auto b = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        // SQLite returns a null pointer for a blob of length 0, and std::string must not be built
        // from null.
        werte.emplace_back(Blob{std::string(b ? b : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i)))});
        break;
      }
      default: werte.emplace_back(std::monostate{});
    }
  }
  return Zeile(std::move(werte));
}

// Resets the statement whatever happens, so the cached statement can be reused.
struct Zuruecksetzen {
  sqlite3_stmt* stmt;
  ~Zuruecksetzen() {
    // The reset also ends a query stopped after its first row, which would otherwise keep its read
    // lock. Clearing the bindings drops the copied values, so none reaches the next use of the
    // statement.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

}  // namespace

Ergebnis<Ausgefuehrt> Datenbank::execGesperrt(std::string_view sql, const std::vector<Wert>& p) {
  // The caller must already hold the connection, through sperren or an open Transaktion.
  auto stmt = vorbereiten(sql);
  if (!stmt) return Fehlschlag(stmt.error());
  Zuruecksetzen z{*stmt};
  if (auto b = binden(db_, *stmt, p); !b) return Fehlschlag(b.error());
  // The running total is compared because sqlite3_changes64 keeps the count of the last INSERT,
  // UPDATE or DELETE and would report an old number after a CREATE, for instance.
  const auto vorher = sqlite3_total_changes64(db_);
  int rc;
  // Rows the statement returns are discarded; stepping goes on until it is done or fails.
  while ((rc = sqlite3_step(*stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    Fehler f = fehlerAusDb(rc);
    schreibenVermerken(*stmt, sql, rc, &f, false);
    return Fehlschlag(std::move(f));
  }
  schreibenVermerken(*stmt, sql, rc, nullptr, sqlite3_total_changes64(db_) != vorher);
  // Both values belong to the connection, so they are read while it is still held. After a
  // statement that inserts or changes nothing of its own kind, such as a CREATE, they still show
  // earlier work.
  return Ausgefuehrt{sqlite3_last_insert_rowid(db_), sqlite3_changes64(db_)};
}

Ergebnis<std::vector<Zeile>> Datenbank::queryGesperrt(std::string_view sql, const std::vector<Wert>& p,
                                                     bool nurEine) {
  auto stmt = vorbereiten(sql);
  if (!stmt) return Fehlschlag(stmt.error());
  Zuruecksetzen z{*stmt};
  if (auto b = binden(db_, *stmt, p); !b) return Fehlschlag(b.error());
  std::vector<Zeile> zeilen;
  const auto vorher = sqlite3_total_changes64(db_);
  int rc;
  while ((rc = sqlite3_step(*stmt)) == SQLITE_ROW) {
    zeilen.push_back(zeileLesen(*stmt));
    if (nurEine) break;
  }
  // SQLITE_ROW is also a success here: it is what rc holds when nurEine left the loop after the
  // first row.
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    Fehler f = fehlerAusDb(rc);
    schreibenVermerken(*stmt, sql, rc, &f, false);
    return Fehlschlag(std::move(f));
  }
  schreibenVermerken(*stmt, sql, rc, nullptr, sqlite3_total_changes64(db_) != vorher);
  return zeilen;
}

Ergebnis<Ausgefuehrt> Datenbank::ExecParams(std::string_view sql, const std::vector<Wert>& p) {
  Fehler f;
  auto l = sperren(f);
  if (!l.owns_lock()) return Fehlschlag(f);
  return execGesperrt(sql, p);
}

Ergebnis<std::optional<Zeile>> Datenbank::QueryRowParams(std::string_view sql, const std::vector<Wert>& p) {
  Fehler f;
  auto l = sperren(f);
  if (!l.owns_lock()) return Fehlschlag(f);
  auto z = queryGesperrt(sql, p, true);
  if (!z) return Fehlschlag(z.error());
  // No row is a success with an empty optional, kept apart from an error.
  if (z->empty()) return std::optional<Zeile>{};
  return std::optional<Zeile>(std::move(z->front()));
}

Ergebnis<std::vector<Zeile>> Datenbank::QueryParams(std::string_view sql, const std::vector<Wert>& p) {
  Fehler f;
  auto l = sperren(f);
  if (!l.owns_lock()) return Fehlschlag(f);
  return queryGesperrt(sql, p, false);
}

Ergebnis<> Datenbank::Skript(std::string_view sql) {
  Fehler f;
  auto l = sperren(f);
  if (!l.owns_lock()) return Fehlschlag(f);
  // sqlite3_exec needs a terminating zero, which a string_view does not guarantee. It stops at the
  // first statement that fails; what ran before stays in effect unless a transaction undoes it.
  std::string text(sql);
  char* msg = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    Fehler e(msg ? msg : sqlite3_errstr(rc));
    e.MitCode(rc);
    sqlite3_free(msg);
    schreibenVermerken(nullptr, sql, rc, &e, false);
    return Fehlschlag(e);
  }
  return {};
}

Ergebnis<std::unique_ptr<Transaktion>> Datenbank::Begin() {
  Fehler f;
  auto l = sperren(f);
  if (!l.owns_lock()) return Fehlschlag(f);
  // IMMEDIATE takes SQLite's write lock now, so a conflict with another connection shows here and
  // not at the first write. On failure the lock l is released on return and no owner was set.
  if (auto r = execGesperrt("BEGIN IMMEDIATE", {}); !r) return Fehlschlag(r.error());
  txBesitzer_.store(std::this_thread::get_id());
  // The mutex moves into the Transaktion, and a std::mutex must be unlocked by the thread that
  // locked it. The transaction therefore has to end on the thread that began it.
  return std::unique_ptr<Transaktion>(new Transaktion(shared_from_this(), std::move(l)));
}

// ---------------------------------------------------------------- Transaktion

Transaktion::~Transaktion() { Rollback(); }

Ergebnis<> Transaktion::pruefeOffen() const {
  // Once ended, the transaction no longer holds the mutex, so any further statement would use the
  // connection unguarded.
  if (beendet_) return Fehlschlag("store: Transaktion bereits beendet");
  return {};
}

void Transaktion::beenden() {
  if (beendet_) return;
  beendet_ = true;
  // The owner is cleared before unlocking. In the other order, the next transaction could already
  // have entered its thread, and this line would erase it.
  db_->txBesitzer_.store(std::thread::id{});
  sperre_.unlock();
}

Ergebnis<Ausgefuehrt> Transaktion::ExecParams(std::string_view sql, const std::vector<Wert>& p) {
  if (auto o = pruefeOffen(); !o) return Fehlschlag(o.error());
  // Bypasses Datenbank::ExecParams on purpose: sperren would refuse this very thread as the owner
  // of the transaction.
  return db_->execGesperrt(sql, p);
}

Ergebnis<std::optional<Zeile>> Transaktion::QueryRowParams(std::string_view sql, const std::vector<Wert>& p) {
  if (auto o = pruefeOffen(); !o) return Fehlschlag(o.error());
  auto z = db_->queryGesperrt(sql, p, true);
  if (!z) return Fehlschlag(z.error());
  if (z->empty()) return std::optional<Zeile>{};
  return std::optional<Zeile>(std::move(z->front()));
}

Ergebnis<std::vector<Zeile>> Transaktion::QueryParams(std::string_view sql, const std::vector<Wert>& p) {
  if (auto o = pruefeOffen(); !o) return Fehlschlag(o.error());
  return db_->queryGesperrt(sql, p, false);
}

Ergebnis<> Transaktion::Skript(std::string_view sql) {
  if (auto o = pruefeOffen(); !o) return Fehlschlag(o.error());
  std::string text(sql);
  char* msg = nullptr;
  int rc = sqlite3_exec(db_->db_, text.c_str(), nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    Fehler e(msg ? msg : sqlite3_errstr(rc));
    e.MitCode(rc);
    sqlite3_free(msg);
    db_->schreibenVermerken(nullptr, sql, rc, &e, false);
    return Fehlschlag(e);
  }
  return {};
}

Ergebnis<> Transaktion::Commit() {
  if (auto o = pruefeOffen(); !o) return Fehlschlag(o.error());
  // Held until the end: what they started is ended by the follow-ups, or,
  // after a failed commit, when they are dropped.
  auto beiseite = std::move(vorCommit_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  vorCommit_.clear();
  for (auto& [schluessel, f] : beiseite) {
    // An exception here is swallowed and the COMMIT still follows, so this work cannot stop the
    // transaction.
    try {
      f();
    } catch (...) {
    }
  }
  auto r = db_->execGesperrt("COMMIT", {});
  if (!r) {
    // What was started beside the commit is ended while the connection is
    // still held, before another transaction can start its own.
    nachCommit_.clear();
    beiseite.clear();
    // A failed COMMIT can leave the transaction open in SQLite. Rollback ends it if so and
    // releases the connection in either case; the caller still gets the error of the COMMIT.
    Rollback();
    return Fehlschlag(r.error());
  }
  // The loop runs over a local list, so a follow-up that registers another one cannot disturb it;
  // the newly registered one is not run.
  auto folgen = std::move(nachCommit_);
  nachCommit_.clear();
  // The commit stands whatever a follow-up does; none may leave the
  // connection held.
  for (auto& [schluessel, f] : folgen) {
    try {
      f();
    } catch (...) {
    }
  }
  beenden();
  return {};
}

void Transaktion::NachCommit(std::string schluessel, std::function<void()> f) {
  // Order matters on a replacement: VorCommit("a") followed by a second NachCommit("a") loses the
  // work beside the commit, so it has to be registered again afterwards. A first NachCommit under
  // a key leaves vorCommit_ alone.
  if (auto* da = NachCommitFinden(schluessel)) {
    // What was started beside the commit for the follow-up it replaces
    // belongs to that one: it does not start.
    std::erase_if(vorCommit_, [&](const auto& v) { return v.first == schluessel; });
    *da = std::move(f);
    return;
  }
  nachCommit_.emplace_back(std::move(schluessel), std::move(f));
}

void Transaktion::VorCommit(std::string schluessel, std::function<void()> f) {
  for (auto& [s, da] : vorCommit_) {
    if (s == schluessel) {
      da = std::move(f);
      return;
    }
  }
  vorCommit_.emplace_back(std::move(schluessel), std::move(f));
}

std::function<void()>* Transaktion::NachCommitFinden(std::string_view schluessel) {
  // The pointer leads into nachCommit_ and may dangle after the next NachCommit with a new key,
  // which can move the elements. Use it at once and do not keep it.
  for (auto& [s, f] : nachCommit_)
    if (s == schluessel) return &f;
  return nullptr;
}

void Transaktion::Rollback() {
  // Cleared in the same order as after a failed COMMIT, follow-ups first, so the work beside the
  // commit is dropped last.
  nachCommit_.clear();
  vorCommit_.clear();
  if (beendet_) return;
  // After some errors, a full disk for example, SQLite has already rolled back by itself, and a
  // ROLLBACK would then fail for want of a transaction. Its result is not examined; beenden frees
  // the connection regardless.
  if (db_->db_ && !sqlite3_get_autocommit(db_->db_)) db_->execGesperrt("ROLLBACK", {});
  beenden();
}

}  // namespace zelto::store
