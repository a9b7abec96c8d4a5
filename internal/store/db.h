#pragma once
// The SQLite handle of one data area: exactly one connection, shared by every
// bound call and background task. One mutex guards the connection for a
// statement or for a whole transaction, so statements of different callers run
// strictly one after another.
//
// Database errors carry SQLite's own message unchanged (an abort trigger's
// German sentence reaches the user as it is) and its extended result code.
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "internal/basis/fehler.h"

namespace zelto::store {

struct Blob {
  std::string bytes;
};

// One value of a row or a parameter. NULL is std::monostate.
using Wert = std::variant<std::monostate, int64_t, double, std::string, Blob>;

class Zeile {
 public:
  explicit Zeile(std::vector<Wert> werte) : werte_(std::move(werte)) {}
  size_t Anzahl() const { return werte_.size(); }
  bool IstNull(size_t i) const { return std::holds_alternative<std::monostate>(werte_.at(i)); }
  // A NULL reads as 0 or ""; numbers and texts convert as SQLite would show them.
  int64_t Ganz(size_t i) const;
  double Gleit(size_t i) const;
  std::string Text(size_t i) const;
  std::optional<int64_t> GanzOderNull(size_t i) const;
  const Wert& operator[](size_t i) const { return werte_.at(i); }

 private:
  std::vector<Wert> werte_;
};

struct Ausgefuehrt {
  int64_t letzteId = 0;   // sqlite3_last_insert_rowid
  int64_t geaendert = 0;  // sqlite3_changes
};

namespace detail {
inline Wert alsWert(std::nullptr_t) { return std::monostate{}; }
inline Wert alsWert(std::monostate) { return std::monostate{}; }
inline Wert alsWert(const char* s) { return std::string(s); }
inline Wert alsWert(std::string_view s) { return std::string(s); }
inline Wert alsWert(const std::string& s) { return s; }
inline Wert alsWert(std::string&& s) { return std::move(s); }
inline Wert alsWert(const Blob& b) { return b; }
inline Wert alsWert(double d) { return d; }
inline Wert alsWert(bool b) { return int64_t{b ? 1 : 0}; }
inline Wert alsWert(const Wert& w) { return w; }
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
Wert alsWert(T v) {
  return static_cast<int64_t>(v);
}
template <class T>
Wert alsWert(const std::optional<T>& o) {
  return o ? alsWert(*o) : Wert{};
}
}  // namespace detail

// What the services write and read through: met by the handle and by an open
// transaction, so that an audit entry or any other write joins the caller's
// transaction when there is one.
class Abfrager {
 public:
  virtual ~Abfrager() = default;
  virtual Ergebnis<Ausgefuehrt> ExecParams(std::string_view sql, const std::vector<Wert>& p) = 0;
  // The first row, or nullopt when there is none.
  virtual Ergebnis<std::optional<Zeile>> QueryRowParams(std::string_view sql, const std::vector<Wert>& p) = 0;
  virtual Ergebnis<std::vector<Zeile>> QueryParams(std::string_view sql, const std::vector<Wert>& p) = 0;

  template <class... A>
  Ergebnis<Ausgefuehrt> Exec(std::string_view sql, A&&... a) {
    return ExecParams(sql, {detail::alsWert(std::forward<A>(a))...});
  }
  template <class... A>
  Ergebnis<std::optional<Zeile>> QueryRow(std::string_view sql, A&&... a) {
    return QueryRowParams(sql, {detail::alsWert(std::forward<A>(a))...});
  }
  template <class... A>
  Ergebnis<std::vector<Zeile>> Query(std::string_view sql, A&&... a) {
    return QueryParams(sql, {detail::alsWert(std::forward<A>(a))...});
  }
};

class Transaktion;

class Datenbank : public Abfrager, public std::enable_shared_from_this<Datenbank> {
 public:
  // Opens (or creates) the file at `pfad` as it is, with no pragma set; the
  // store sets and checks them. The path is never read as a URI.
  static Ergebnis<std::shared_ptr<Datenbank>> Oeffnen(const std::string& pfad, bool nurLesen = false);
  ~Datenbank() override;
  Datenbank(const Datenbank&) = delete;
  Datenbank& operator=(const Datenbank&) = delete;

  Ergebnis<Ausgefuehrt> ExecParams(std::string_view sql, const std::vector<Wert>& p) override;
  Ergebnis<std::optional<Zeile>> QueryRowParams(std::string_view sql, const std::vector<Wert>& p) override;
  Ergebnis<std::vector<Zeile>> QueryParams(std::string_view sql, const std::vector<Wert>& p) override;

  // Runs a text of several statements (a migration file) without parameters.
  Ergebnis<> Skript(std::string_view sql);

  // Begins a transaction (BEGIN IMMEDIATE) that holds the connection until
  // Commit, Rollback or the end of the Transaktion object (which rolls back).
  Ergebnis<std::unique_ptr<Transaktion>> Begin();

  // Closes the connection; later calls fail with "store: Datenbank geschlossen".
  Ergebnis<> Schliessen();
  bool Offen() const;
  // The database file's absolute path; "" for a database held in memory.
  const std::string& Dateipfad() const { return pfad_; }

  // The last failed write (the database or its disk read-only, full, or an
  // I/O error), kept until a later write has been stored; nullopt when the
  // last write went through. Never blocks on a running transaction.
  std::optional<Fehler> Schreibfehler() const;

  sqlite3* Roh() { return db_; }  // only for tests and the store itself

 private:
  friend class Transaktion;
  explicit Datenbank(sqlite3* db) : db_(db) {}

  std::unique_lock<std::mutex> sperren(Fehler& fehler);
  Ergebnis<Ausgefuehrt> execGesperrt(std::string_view sql, const std::vector<Wert>& p);
  Ergebnis<std::vector<Zeile>> queryGesperrt(std::string_view sql, const std::vector<Wert>& p, bool nurEine);
  Ergebnis<sqlite3_stmt*> vorbereiten(std::string_view sql);
  Fehler fehlerAusDb(int rc) const;
  void cacheLeeren();
  // Notes the outcome of a statement for Schreibfehler (connection held);
  // `geaendert`: it changed rows.
  void schreibenVermerken(sqlite3_stmt* stmt, std::string_view sql, int rc, const Fehler* fehler, bool geaendert);

  sqlite3* db_;
  std::string pfad_;
  mutable std::mutex mutex_;
  std::atomic<std::thread::id> txBesitzer_{};
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
  bool txGeschrieben_ = false;  // the open transaction has changed something
  mutable std::mutex schreibfehlerMutex_;
  std::optional<Fehler> schreibfehler_;
};

class Transaktion : public Abfrager {
 public:
  ~Transaktion() override;
  Ergebnis<Ausgefuehrt> ExecParams(std::string_view sql, const std::vector<Wert>& p) override;
  Ergebnis<std::optional<Zeile>> QueryRowParams(std::string_view sql, const std::vector<Wert>& p) override;
  Ergebnis<std::vector<Zeile>> QueryParams(std::string_view sql, const std::vector<Wert>& p) override;
  Ergebnis<> Skript(std::string_view sql);
  Ergebnis<> Commit();
  // Safe to call more than once and after a failed Commit.
  void Rollback();

  // Work that must follow this transaction's commit, and only a successful
  // one (a rollback drops it): it runs right after COMMIT, in the order
  // registered, while the connection is still held, so that the follow-ups
  // of different transactions keep the order of their commits. It must not
  // use the database. A later registration under the same key replaces the
  // earlier one in its place; Finden hands out a registered one to update.
  void NachCommit(std::string schluessel, std::function<void()> f);
  std::function<void()>* NachCommitFinden(std::string_view schluessel);
  // Work that runs beside the commit: it starts right before COMMIT, in the
  // order registered, and may hand a slow part (a flush to disk, say) to a
  // thread of its own that the follow-up under the same key waits for, so
  // that the caller waits for the longer of the two instead of their sum. It
  // must not use the database nor make anything visible that the commit has
  // not made true yet; a failed commit or a rollback drops it, and whatever
  // it started is ended by the one that is dropped last. A follow-up that
  // replaces another under the same key drops the work registered beside it.
  void VorCommit(std::string schluessel, std::function<void()> f);
  const std::string& Dateipfad() const { return db_->Dateipfad(); }

 private:
  friend class Datenbank;
  Transaktion(std::shared_ptr<Datenbank> db, std::unique_lock<std::mutex> sperre)
      : db_(std::move(db)), sperre_(std::move(sperre)) {}
  Ergebnis<> pruefeOffen() const;
  void beenden();

  std::shared_ptr<Datenbank> db_;
  std::unique_lock<std::mutex> sperre_;
  bool beendet_ = false;
  std::vector<std::pair<std::string, std::function<void()>>> nachCommit_;
  std::vector<std::pair<std::string, std::function<void()>>> vorCommit_;
};

// Runs f(tx) in a transaction: commit when f succeeds, roll back otherwise.
// f returns Ergebnis<T>.
template <class F>
auto InTransaktion(Datenbank& db, F&& f) -> decltype(f(std::declval<Transaktion&>())) {
  auto tx = db.Begin();
  if (!tx) return std::unexpected(tx.error());
  auto ergebnis = f(**tx);
  if (!ergebnis) {
    (*tx)->Rollback();
    return ergebnis;
  }
  if (auto c = (*tx)->Commit(); !c) return std::unexpected(c.error());
  return ergebnis;
}

}  // namespace zelto::store
