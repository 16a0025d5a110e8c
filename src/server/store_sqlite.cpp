// The embedded engine: one SQLite file in WAL mode, one writing connection
// (writes are serialised by the server, not by lock retries) and a pool of
// reading connections that WAL lets run beside it.
#include <sqlite3.h>

#include <mutex>
#include <optional>
#include <utility>

#include "server/migrations.h"
#include "server/store.h"

namespace eg::server {
namespace {

// Opened with SQLITE_OPEN_NOMUTEX, so SQLite does no locking of its own on the handle: two threads
// must not use one Db at once. The writer is guarded by writeMutex_, and a reader belongs to one
// Lease at a time.
class Db {
 public:
  explicit Db(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open can still hand back a handle that carries the error text, so the message is
      // copied before the handle is closed. A null handle means SQLite could not allocate one.
      const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("cannot open " + path + ": " + msg);
    }
    // Wait up to 5000 ms for a lock held elsewhere before reporting busy. Set first, because
    // switching the journal mode below may itself need a lock.
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    // A commit is on disk before the run is acknowledged.
    exec("PRAGMA synchronous=FULL");
    // SQLite keeps this setting per connection, not in the file, so the pooled readers need it as
    // much as the writer.
    exec("PRAGMA foreign_keys=ON");
  }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      // The message is allocated by SQLite; copy it and free it before the throw leaves the
      // function.
      const std::string msg = err ? err : "unknown error";
      sqlite3_free(err);
      throw StoreError(std::string("sqlite: ") + msg);
    }
  }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// One prepared statement, its parameters bound in order.
class Stmt {
 public:
  Stmt(Db& db, const char* sql) : db_(db.get()) {
    if (sqlite3_prepare_v2(db_, sql, -1, &s_, nullptr) != SQLITE_OK) fail();
  }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  // SQLite numbers parameters from 1, hence the increment before use. Calls must follow the order
  // of the placeholders. SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary may be
  // passed.
  Stmt& bind(const std::string& v) {
    check(sqlite3_bind_text(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Stmt& bind(std::int64_t v) {
    check(sqlite3_bind_int64(s_, ++n_, v));
    return *this;
  }
  // True while there is a row.
  bool step() {
    // An INSERT runs here too: binding alone writes nothing. Any result other than a row or the
    // end throws.
    const int r = sqlite3_step(s_);
    if (r == SQLITE_ROW) return true;
    if (r == SQLITE_DONE) return false;
    fail();
    return false;
  }
  std::int64_t i64(int col) const { return sqlite3_column_int64(s_, col); }
  std::string text(int col) const {
    // The text is fetched before its byte count, so that the count is for the converted form. SQL
    // NULL comes back as an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, col))) : "";
  }

 private:
  void check(int r) {
    if (r != SQLITE_OK) fail();
  }
  [[noreturn]] void fail() { throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_)); }
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
  int n_ = 0;
};

// Rolls back unless committed.
class Tx {
 public:
  // IMMEDIATE takes the write lock at the start, so a transaction that reads first and writes
  // later cannot lose the lock to another process in between.
  explicit Tx(Db& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }
  ~Tx() {
    // A destructor may run while another exception unwinds, so a failing ROLLBACK is swallowed. It
    // can fail simply because SQLite has already rolled back by itself.
    if (!done_) try {
        db_.exec("ROLLBACK");
      } catch (const StoreError&) {
      }
  }
  void commit() {
    db_.exec("COMMIT");
    // Set after COMMIT has succeeded; if COMMIT throws, the destructor still rolls back.
    done_ = true;
  }

 private:
  Db& db_;
  bool done_ = false;
};

// The best, days and score_buckets tables are running summaries of runs. addRun updates them in
// the transaction that stores the run, which lets board and rankOf read them instead of scanning
// every run.
class SqliteStore final : public Store {
 public:
  explicit SqliteStore(std::string path) : path_(std::move(path)), writer_(path_) { migrate(); }

  std::string engine() const override { return "sqlite"; }

  Added addRun(const NewRun& r) override {
    std::lock_guard lock(writeMutex_);
    Tx tx(writer_);
    Stmt ins(writer_,
             "INSERT INTO runs(day, token_hash, name, ground, score, levels_won, kills, frames, "
             "sim_hash, replay_sha, replay) VALUES(?,?,?,?,?,?,?,?,?,?,?) "
             "ON CONFLICT(replay_sha) DO NOTHING RETURNING id");
    ins.bind(r.run.date)
        .bind(r.tokenHash)
        .bind(r.name)
        .bind(std::int64_t{r.run.ground})
        .bind(r.run.score)
        .bind(std::int64_t{r.run.levelsWon})
        .bind(std::int64_t{r.run.kills})
        .bind(r.run.frames)
        .bind(r.run.hash)
        .bind(r.replaySha)
        .bind(r.replay);
    // A replay already stored makes the INSERT do nothing and return no row. Leaving here without
    // a commit rolls back the empty transaction.
    if (!ins.step()) return {true, 0};
    const std::int64_t id = ins.i64(0);
    // Run the statement to its end: SQLite refuses to COMMIT while a writing statement is still in
    // progress.
    while (ins.step()) {
    }
    // The player's best of the day so far, and whether this run beats it.
    std::optional<std::pair<std::int64_t, std::int64_t>> old;
    {
      Stmt had(writer_, "SELECT score, frames FROM best WHERE day = ? AND token_hash = ?");
      if (had.bind(r.run.date).bind(r.tokenHash).step()) old = {had.i64(0), had.i64(1)};
    }
    // Same order as the board: more score, then fewer frames. Against a best of 900 in 4000
    // frames, 900 in 3900 wins, while 900 in 4000 leaves the earlier run in place.
    const bool better = !old || r.run.score > old->first ||
                        (r.run.score == old->first && r.run.frames < old->second);
    if (better) {
      Stmt best(writer_,
                "INSERT INTO best(day, token_hash, run_id, score, frames) VALUES(?,?,?,?,?) "
                "ON CONFLICT(day, token_hash) DO UPDATE SET run_id = excluded.run_id, "
                "score = excluded.score, frames = excluded.frames");
      best.bind(r.run.date).bind(r.tokenHash).bind(id).bind(r.run.score).bind(r.run.frames);
      best.step();
      // A player is counted once a day, on the first run. Later improvements move that player from
      // the old score's bucket to the new one, so the buckets of a day still add up to its
      // players.
      if (!old) {
        Stmt days(writer_,
                  "INSERT INTO days(day, players) VALUES(?, 1) "
                  "ON CONFLICT(day) DO UPDATE SET players = players + 1");
        days.bind(r.run.date).step();
      } else {
        bump(r.run.date, scoreBucket(old->first), -1);
      }
      bump(r.run.date, scoreBucket(r.run.score), 1);
    }
    tx.commit();
    return {false, id};
  }

  // Adds to one bucket, creating it if needed. With 4 players stored and by = -1, excluded.players
  // is -1 and the row becomes 3. Runs inside addRun's transaction with writeMutex_ held, so it
  // must not lock it again.
  void bump(const std::string& day, std::int64_t bucket, std::int64_t by) {
    Stmt s(writer_,
           "INSERT INTO score_buckets(day, bucket, players) VALUES(?,?,?) "
           "ON CONFLICT(day, bucket) DO UPDATE SET players = players + excluded.players");
    s.bind(day).bind(bucket).bind(by).step();
  }

  void addRejection(const Rejection& r) override {
    std::lock_guard lock(writeMutex_);
    // A single INSERT is a transaction of its own, so no Tx is needed.
    Stmt s(writer_,
           "INSERT INTO rejections(token_hash, name, replay_sha, reason, replay) "
           "VALUES(?,?,?,?,?)");
    s.bind(r.tokenHash).bind(r.name).bind(r.replaySha).bind(r.reason).bind(r.replay).step();
  }

  // Sees committed runs only. Another thread may add the same replay right after, so the conflict
  // clause in addRun has the final word.
  bool hasReplay(const std::string& sha) override {
    auto db = reader();
    Stmt s(*db, "SELECT 1 FROM runs WHERE replay_sha = ?");
    return s.bind(sha).step();
  }

  Board board(const std::string& date, int offset, int limit) override {
    auto db = reader();
    Board b;
    {
      Stmt s(*db, "SELECT players FROM days WHERE day = ?");
      b.total = s.bind(date).step() ? s.i64(0) : 0;
    }
    Stmt s(*db,
           "SELECT r.id, r.name, r.token_hash, r.score, r.levels_won, r.kills, r.frames "
           "FROM best b JOIN runs r ON r.id = b.run_id WHERE b.day = ? "
           "ORDER BY b.score DESC, b.frames, b.run_id LIMIT ? OFFSET ?");
    s.bind(date).bind(std::int64_t{limit}).bind(std::int64_t{offset});
    // Ranks go on from the page's offset: with offset 20 the first entry is 21.
    std::int64_t rank = offset;
    while (s.step())
      b.entries.push_back({++rank, s.i64(0), s.text(1), s.text(2), s.i64(3),
                           static_cast<int>(s.i64(4)), static_cast<int>(s.i64(5)), s.i64(6)});
    return b;
  }

  std::int64_t rankOf(const std::string& date, const std::string& tokenHash) override {
    auto db = reader();
    Stmt me(*db, "SELECT score, frames, run_id FROM best WHERE day = ? AND token_hash = ?");
    // Zero means no run that day; real ranks start at 1. The statement stays on its row, which
    // keeps the read transaction open, so the count below sees the same state of the file.
    if (!me.bind(date).bind(tokenHash).step()) return 0;
    // Those ahead: in higher score buckets; in the same bucket with more
    // score; as much in fewer frames; the same, earlier.
    const std::int64_t score = me.i64(0), bucket = scoreBucket(score);
    // Whole buckets above are summed, and rows are counted just within the player's own bucket.
    // With 3 players in higher buckets, 2 ahead in this one and 1 level on score but faster, the
    // rank is 3 + 2 + 1 + 0 + 1 = 7.
    Stmt s(*db,
           "SELECT COALESCE((SELECT SUM(players) FROM score_buckets WHERE day = ?1 AND "
           "bucket > ?5), 0)"
           " + (SELECT COUNT(*) FROM best WHERE day = ?1 AND score > ?2 AND score < ?6)"
           " + (SELECT COUNT(*) FROM best WHERE day = ?1 AND score = ?2 AND frames < ?3)"
           " + (SELECT COUNT(*) FROM best WHERE day = ?1 AND score = ?2 AND frames = ?3"
           " AND run_id < ?4) + 1");
    s.bind(date).bind(score).bind(me.i64(1)).bind(me.i64(2)).bind(bucket).bind(bucketTop(bucket));
    s.step();
    return s.i64(0);
  }

  std::optional<std::string> replay(std::int64_t runId) override {
    auto db = reader();
    Stmt s(*db, "SELECT replay FROM runs WHERE id = ?");
    if (!s.bind(runId).step()) return std::nullopt;
    return s.text(0);
  }

  std::optional<StoredRun> runInfo(std::int64_t runId) override {
    auto db = reader();
    Stmt s(*db,
           "SELECT token_hash, name, day, ground, score, levels_won, kills, frames, sim_hash "
           "FROM runs WHERE id = ?");
    if (!s.bind(runId).step()) return std::nullopt;
    // Column numbers follow the SELECT list, so the two must change together.
    return StoredRun{
        s.text(0), s.text(1),
        VerifiedRun{s.text(2), static_cast<int>(s.i64(3)), s.i64(4), static_cast<int>(s.i64(5)),
                    static_cast<int>(s.i64(6)), s.i64(7), s.text(8)}};
  }

  void ping() override { count("SELECT 1"); }

  std::int64_t runCount() override { return count("SELECT COUNT(*) FROM runs"); }
  std::int64_t rejectionCount() override { return count("SELECT COUNT(*) FROM rejections"); }

 private:
  // A reading connection from the pool, given back when the handle goes.
  struct Lease {
    SqliteStore* store;
    std::unique_ptr<Db> db;
    Db& operator*() { return *db; }
    Lease(SqliteStore* s, std::unique_ptr<Db> d) : store(s), db(std::move(d)) {}
    Lease(Lease&&) = default;
    ~Lease() {
      // A moved-from lease holds no connection and returns nothing to the pool.
      if (!db) return;
      std::lock_guard lock(store->poolMutex_);
      store->pool_.push_back(std::move(db));
    }
  };
  Lease reader() {
    {
      std::lock_guard lock(poolMutex_);
      if (!pool_.empty()) {
        auto db = std::move(pool_.back());
        pool_.pop_back();
        return Lease(this, std::move(db));
      }
    }
    // Opened outside the lock, so a slow open does not hold up other readers. The pool grows to
    // the largest number of readers busy at once.
    return Lease(this, std::make_unique<Db>(path_));
  }

  std::int64_t count(const char* sql) {
    auto db = reader();
    Stmt s(*db, sql);
    s.step();
    return s.i64(0);
  }

  void migrate() {
    std::lock_guard lock(writeMutex_);
    writer_.exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations(version INTEGER PRIMARY KEY, "
        "applied_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')))");
    const auto& steps = sqliteMigrations();
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // The version is the position in the list plus one, so new steps belong at the end. With
      // versions 1 and 2 recorded and three steps, just the third runs.
      const auto version = static_cast<std::int64_t>(i + 1);
      Tx tx(writer_);
      Stmt have(writer_, "SELECT 1 FROM schema_migrations WHERE version = ?");
      if (have.bind(version).step()) continue;
      // The step and its version row commit together, so a failed step leaves neither behind.
      writer_.exec(steps[i]);
      Stmt done(writer_, "INSERT INTO schema_migrations(version) VALUES(?)");
      done.bind(version).step();
      tx.commit();
    }
  }

  // Declared before writer_, which is opened from it: members are initialised in this order.
  std::string path_;
  std::mutex writeMutex_;
  Db writer_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Db>> pool_;
};

}  // namespace

std::unique_ptr<Store> openSqlite(const std::string& path) {
  return std::make_unique<SqliteStore>(path);
}

std::unique_ptr<Store> openStore(const std::string& url) {
  // rfind from position 0 tests for a prefix. Any other string is taken as a file path.
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return openPostgres(url);
  return openSqlite(url);
}

}  // namespace eg::server
