// The shared engine: PostgreSQL through libpq, a pool of connections (one per
// request in flight), parameters always sent apart from the statement text.
#include <libpq-fe.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "server/migrations.h"
#include "server/store.h"

namespace eg::server {
namespace {

// Owns one PGresult and frees it on destruction. Rows are read by position, so the column numbers
// used by callers must follow the order of the SELECT or RETURNING list.
class Result {
 public:
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() { PQclear(r_); }
  // The moved-from object is left with null, which PQclear accepts, so the result is freed once.
  Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  int rows() const { return PQntuples(r_); }
  std::string text(int row, int col) const {
    return std::string(PQgetvalue(r_, row, col),
                       static_cast<std::size_t>(PQgetlength(r_, row, col)));
  }
  // A NULL column reads as empty text, on which std::stoll throws. Queries therefore wrap a
  // nullable number in COALESCE before it is read here.
  std::int64_t i64(int row, int col) const { return std::stoll(text(row, col)); }

 private:
  PGresult* r_;
};

// Sends one statement with its values as text and leaves the parameter types to the server. The
// pointers in values refer to the strings in params, which live until the call is over. A failed
// statement becomes a StoreError, so a returned Result can be read without checking its status.
Result run(PGconn* c, const char* sql, const std::vector<std::string>& params = {}) {
  std::vector<const char*> values;
  std::vector<int> lengths;
  for (const auto& p : params) {
    values.push_back(p.c_str());
    lengths.push_back(static_cast<int>(p.size()));
  }
  PGresult* r = PQexecParams(c, sql, static_cast<int>(params.size()), nullptr, values.data(),
                             lengths.data(), nullptr, 0);
  const auto status = PQresultStatus(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    // The message belongs to the result, so it is copied before PQclear frees it.
    const std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    throw StoreError("postgresql: " + msg);
  }
  return Result(r);
}

// Uses PQexec, which takes no parameters but accepts several statements in one string, as
// PQexecParams does not. It is meant for fixed text such as BEGIN, COMMIT and the migration steps.
void exec(PGconn* c, const char* sql) {
  PGresult* r = PQexec(c, sql);
  const auto status = PQresultStatus(r);
  const std::string msg = PQresultErrorMessage(r);
  PQclear(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw StoreError("postgresql: " + msg);
}

std::string str(std::int64_t v) { return std::to_string(v); }

// Rolls back unless committed.
class Tx {
 public:
  explicit Tx(PGconn* c) : c_(c) { exec(c_, "BEGIN"); }
  ~Tx() {
    // Sent directly rather than through exec, which could throw: a destructor may be running while
    // another exception unwinds.
    if (!done_) PQclear(PQexec(c_, "ROLLBACK"));
  }
  void commit() {
    exec(c_, "COMMIT");
    // Set only after COMMIT has succeeded; if exec throws, the destructor still sends ROLLBACK.
    done_ = true;
  }

 private:
  PGconn* c_;
  bool done_ = false;
};

// Inside a transaction: the run, and the player's best of the day.
Added insertRun(PGconn* c, const NewRun& r) {
  // The conflict on replay_sha decides whether the run is new, also when two connections insert
  // the same replay at once. A duplicate yields no RETURNING row and no SQL error, so the
  // transaction stays usable.
  const Result ins = run(
      c,
      "INSERT INTO runs(day, token_hash, name, ground, score, levels_won, "
      "kills, frames, sim_hash, replay_sha, replay) "
      "VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11) "
      "ON CONFLICT(replay_sha) DO NOTHING RETURNING id",
      {r.run.date, r.tokenHash, r.name, str(r.run.ground), str(r.run.score), str(r.run.levelsWon),
       str(r.run.kills), str(r.run.frames), r.run.hash, r.replaySha, r.replay});
  // The id is 0 for a duplicate; the run already stored is not looked up.
  if (ins.rows() == 0) return {true, 0};
  const std::int64_t id = ins.i64(0, 0);
  // Adds by, which may be negative, to a bucket's player count, creating the row when the bucket
  // is first used.
  const auto bump = [&](std::int64_t bucket, std::int64_t by) {
    run(c,
        "INSERT INTO score_buckets(day, bucket, players) VALUES($1,$2,$3) "
        "ON CONFLICT(day, bucket) DO UPDATE SET players = score_buckets.players + "
        "excluded.players",
        {r.run.date, str(bucket), str(by)});
  };
  // Locks are taken in one order (the player's row, the day's count, buckets
  // from low to high) so that concurrent runs never wait on each other in a
  // circle.
  const Result fresh = run(c,
                           "INSERT INTO best(day, token_hash, run_id, score, frames) "
                           "VALUES($1,$2,$3,$4,$5) ON CONFLICT(day, token_hash) DO NOTHING "
                           "RETURNING 1",
                           {r.run.date, r.tokenHash, str(id), str(r.run.score), str(r.run.frames)});
  // A returned row means this is the player's first run of the day, so the day and one bucket each
  // gain a player. Later runs by the same player must not add to the day's count.
  if (fresh.rows()) {
    run(c,
        "INSERT INTO days(day, players) VALUES($1, 1) "
        "ON CONFLICT(day) DO UPDATE SET players = days.players + 1",
        {r.run.date});
    bump(scoreBucket(r.run.score), 1);
    return {false, id};
  }
  // FOR UPDATE holds the player's row until the transaction ends, so the score compared below
  // cannot be changed by another run before the UPDATE.
  const Result old = run(c,
                         "SELECT score, frames FROM best WHERE day = $1 AND token_hash = $2 "
                         "FOR UPDATE",
                         {r.run.date, r.tokenHash});
  const std::int64_t oldScore = old.i64(0, 0), oldFrames = old.i64(0, 1);
  // An equal score wins only with fewer frames. With both equal the earlier run stays, in line
  // with the run_id tie-break in board and rankOf.
  if (r.run.score > oldScore || (r.run.score == oldScore && r.run.frames < oldFrames)) {
    run(c,
        "UPDATE best SET run_id = $3, score = $4, frames = $5 WHERE day = $1 AND "
        "token_hash = $2",
        {r.run.date, r.tokenHash, str(id), str(r.run.score), str(r.run.frames)});
    // The player moves between buckets without changing the day's total. Going from 1000 to 2500
    // takes one from bucket 0 and adds one to bucket 2; going from 1100 to 1900 stays in bucket 1
    // and changes no count.
    const std::int64_t from = scoreBucket(oldScore), to = scoreBucket(r.run.score);
    if (from != to) {
      bump(std::min(from, to), from < to ? -1 : 1);
      bump(std::max(from, to), from < to ? 1 : -1);
    }
  }
  return {false, id};
}

void insertRejection(PGconn* c, const Rejection& r) {
  run(c,
      "INSERT INTO rejections(token_hash, name, replay_sha, reason, replay) "
      "VALUES($1,$2,$3,$4,$5)",
      {r.tokenHash, r.name, r.replaySha, r.reason, r.replay});
}

class PgStore final : public Store {
 public:
  explicit PgStore(std::string url) : url_(std::move(url)) {
    auto c = lease();
    migrate(c.conn);
  }
  // Closes the idle connections only. A Lease keeps a pointer to the store, so all leases must
  // have ended before the store is destroyed.
  ~PgStore() override {
    for (PGconn* c : idle_) PQfinish(c);
  }

  std::string engine() const override { return "postgresql"; }

  Added addRun(const NewRun& r) override {
    // The lease is declared before the Tx so that it is destroyed after it: the transaction has
    // ended by the time giveBack checks whether the connection is idle. The other methods that
    // open a Tx rely on the same order.
    auto c = lease();
    Tx tx(c.conn);
    const Added a = insertRun(c.conn, r);
    // Leaves without a commit, so the Tx rolls back; a duplicate has written nothing worth
    // keeping.
    if (a.duplicate) return a;
    tx.commit();
    return a;
  }

  void addRejection(const Rejection& r) override {
    auto c = lease();
    insertRejection(c.conn, r);
  }

  bool hasReplay(const std::string& sha) override {
    auto c = lease();
    // A quick look only, since the same replay may be stored right after it. The conflict clause
    // in insertRun has the final say.
    return run(c.conn, "SELECT 1 FROM runs WHERE replay_sha = $1", {sha}).rows() > 0;
  }

  Board board(const std::string& date, int offset, int limit) override {
    auto c = lease();
    Board b;
    const Result total = run(c.conn, "SELECT players FROM days WHERE day = $1", {date});
    b.total = total.rows() ? total.i64(0, 0) : 0;
    // The ORDER BY must agree with the comparisons in rankOf, or a player's rank would differ from
    // their place in the list.
    const Result r = run(c.conn,
                         "SELECT r.id, r.name, r.token_hash, r.score, r.levels_won, r.kills, "
                         "r.frames FROM best b JOIN runs r ON r.id = b.run_id WHERE b.day = $1 "
                         "ORDER BY b.score DESC, b.frames, b.run_id LIMIT $2 OFFSET $3",
                         {date, str(limit), str(offset)});
    // Ranks continue from the offset: with offset 20 the first row gets rank 21.
    for (int i = 0; i < r.rows(); ++i)
      b.entries.push_back({offset + i + 1, r.i64(i, 0), r.text(i, 1), r.text(i, 2), r.i64(i, 3),
                           static_cast<int>(r.i64(i, 4)), static_cast<int>(r.i64(i, 5)),
                           r.i64(i, 6)});
    return b;
  }

  std::int64_t rankOf(const std::string& date, const std::string& tokenHash) override {
    auto c = lease();
    const Result me = run(c.conn,
                          "SELECT score, frames, run_id FROM best WHERE day = $1 AND "
                          "token_hash = $2",
                          {date, tokenHash});
    if (!me.rows()) return 0;
    // Those ahead: in higher score buckets; in the same bucket with more
    // score; as much in fewer frames; the same, earlier.
    const std::int64_t bucket = scoreBucket(me.i64(0, 0));
    // For a score of 2500 the bucket is 2 and its top 3072: players in buckets above 2 are summed,
    // and those scoring 2501 to 3071 are counted one by one. Ties on score and then on frames
    // follow, and the final 1 makes the leader's rank 1.
    const Result r = run(
        c.conn,
        "SELECT COALESCE((SELECT SUM(players) FROM score_buckets WHERE day = $1 "
        "AND bucket > $5), 0)"
        " + (SELECT COUNT(*) FROM best WHERE day = $1 AND score > $2 AND "
        "score < $6)"
        " + (SELECT COUNT(*) FROM best WHERE day = $1 AND score = $2 AND "
        "frames < $3)"
        " + (SELECT COUNT(*) FROM best WHERE day = $1 AND score = $2 AND "
        "frames = $3 AND run_id < $4) + 1",
        {date, me.text(0, 0), me.text(0, 1), me.text(0, 2), str(bucket), str(bucketTop(bucket))});
    return r.i64(0, 0);
  }

  std::optional<std::string> replay(std::int64_t runId) override {
    auto c = lease();
    const Result r = run(c.conn, "SELECT replay FROM runs WHERE id = $1", {str(runId)});
    if (!r.rows()) return std::nullopt;
    return r.text(0, 0);
  }

  std::optional<StoredRun> runInfo(std::int64_t runId) override {
    auto c = lease();
    const Result r = run(c.conn,
                         "SELECT token_hash, name, day, ground, score, levels_won, kills, frames, "
                         "sim_hash FROM runs WHERE id = $1",
                         {str(runId)});
    if (!r.rows()) return std::nullopt;
    // The braces fill the fields by position, so the SELECT list, these column numbers and the
    // field order of VerifiedRun have to change together.
    return StoredRun{r.text(0, 0), r.text(0, 1),
                     VerifiedRun{r.text(0, 2), static_cast<int>(r.i64(0, 3)), r.i64(0, 4),
                                 static_cast<int>(r.i64(0, 5)), static_cast<int>(r.i64(0, 6)),
                                 r.i64(0, 7), r.text(0, 8)}};
  }

  void ping() override {
    // A pooled connection that turns out to be dead makes the query throw, and giveBack then
    // closes it, so it is not leased again.
    auto c = lease();
    run(c.conn, "SELECT 1");
  }

  std::int64_t runCount() override {
    auto c = lease();
    return run(c.conn, "SELECT COUNT(*) FROM runs").i64(0, 0);
  }
  std::int64_t rejectionCount() override {
    auto c = lease();
    return run(c.conn, "SELECT COUNT(*) FROM rejections").i64(0, 0);
  }

  bool hasQueue() const override { return true; }

  std::int64_t enqueue(const Submission& s) override {
    auto c = lease();
    return run(c.conn,
               "INSERT INTO submissions(token_hash, name, replay_sha, replay) "
               "VALUES($1,$2,$3,$4) RETURNING id",
               {s.tokenHash, s.name, s.replaySha, s.replay})
        .i64(0, 0);
  }

  std::optional<Submission> submission(std::int64_t id) override {
    auto c = lease();
    // run_id is coalesced because i64 cannot read NULL, while a NULL reason simply reads as empty
    // text.
    const Result r =
        run(c.conn, "SELECT state, COALESCE(run_id, 0), reason FROM submissions WHERE id = $1",
            {str(id)});
    if (!r.rows()) return std::nullopt;
    Submission s;
    s.id = id;
    s.state = r.text(0, 0);
    s.runId = r.i64(0, 1);
    s.reason = r.text(0, 2);
    return s;
  }

  std::int64_t queueDepth() override {
    auto c = lease();
    return run(c.conn, "SELECT COUNT(*) FROM submissions WHERE state = 'queued'").i64(0, 0);
  }

  // True means one run was settled and committed. False covers both an empty queue and a
  // verification that asked for a retry, so a caller cannot tell these apart.
  bool processOne(const Verify& verify) override {
    auto c = lease();
    Tx tx(c.conn);
    // The row stays locked, and so claimed, until this transaction ends; a
    // worker that dies lets it go back to the queue.
    const Result r = run(c.conn,
                         "SELECT id, token_hash, name, replay_sha, replay FROM submissions "
                         "WHERE state = 'queued' ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED");
    if (!r.rows()) return false;
    Submission s;
    s.id = r.i64(0, 0);
    s.tokenHash = r.text(0, 1);
    s.name = r.text(0, 2);
    s.replaySha = r.text(0, 3);
    s.replay = r.text(0, 4);
    // The transaction, its row lock and this connection are held for as long as verify runs. If it
    // throws, the Tx rolls back and the run is still queued.
    const Verification v = verify(s);
    // Not the run's fault: it stays queued, for this worker or another.
    if (v.retry) return false;
    if (v.run) {
      // Storing the run and changing the submission's state share one transaction, so neither is
      // seen without the other. A duplicate also ends the submission, with run_id 0.
      const Added a = insertRun(c.conn, {s.tokenHash, s.name, s.replaySha, s.replay, *v.run});
      // The queue's copy of the replay is emptied, as the runs table already holds that replay.
      run(c.conn, "UPDATE submissions SET state = $2, run_id = $3, replay = '' WHERE id = $1",
          {str(s.id), a.duplicate ? "duplicate" : "verified", str(a.runId)});
    } else {
      // The replay moves to the rejections table before the queue's copy is emptied.
      insertRejection(c.conn, {s.tokenHash, s.name, s.replaySha, v.reason, s.replay});
      run(c.conn,
          "UPDATE submissions SET state = 'rejected', reason = $2, replay = '' WHERE id = $1",
          {str(s.id), v.reason});
    }
    tx.commit();
    return true;
  }

 private:
  // Lends a connection for one scope and hands it back on every way out, exceptions included. It
  // cannot be copied, which would return the same connection twice.
  struct Lease {
    PgStore* store;
    PGconn* conn;
    Lease(PgStore* s, PGconn* c) : store(s), conn(c) {}
    Lease(const Lease&) = delete;
    ~Lease() { store->giveBack(conn); }
  };

  Lease lease() {
    std::unique_lock lock(mutex_);
    if (!idle_.empty()) {
      PGconn* c = idle_.back();
      idle_.pop_back();
      return Lease(this, c);
    }
    // Connecting can be slow, so it happens outside the lock and does not hold up threads that
    // take or return pooled connections.
    lock.unlock();
    PGconn* c = PQconnectdb(url_.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      const std::string msg = PQerrorMessage(c);
      PQfinish(c);
      throw StoreError("postgresql: cannot connect: " + msg);
    }
    // Notices ("already exists, skipping") are not the operator's business.
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    return Lease(this, c);
  }

  void giveBack(PGconn* c) {
    // A broken connection, or one left inside a transaction by an error, is
    // not handed out again.
    if (PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE) {
      PQfinish(c);
      return;
    }
    std::lock_guard lock(mutex_);
    // The limit of 32 applies to idle connections kept for reuse, not to how many may be open at
    // once.
    if (idle_.size() < 32)
      idle_.push_back(c);
    else
      PQfinish(c);
  }

  // The advisory lock belongs to the session, not to a transaction, so it outlasts the commit of
  // each step. It has to be released on both ways out, because the connection goes back to the
  // pool.
  void migrate(PGconn* c) {
    // Processes starting together apply each step once.
    exec(c, "SELECT pg_advisory_lock(80608)");
    try {
      exec(c,
           "CREATE TABLE IF NOT EXISTS schema_migrations(version INTEGER PRIMARY KEY, "
           "applied_at TIMESTAMPTZ NOT NULL DEFAULT now())");
      const auto& steps = postgresMigrations();
      for (std::size_t i = 0; i < steps.size(); ++i) {
        // A step's version is its position plus one: the first is version 1. Steps may therefore
        // only be appended; reordering or removing one would shift the versions already recorded.
        const std::string version = std::to_string(i + 1);
        // Each step and its version row commit together, so a failed step leaves no trace and is
        // tried again at the next start. A step must be able to run inside a transaction.
        Tx tx(c);
        if (run(c, "SELECT 1 FROM schema_migrations WHERE version = $1", {version}).rows())
          continue;
        exec(c, steps[i]);
        run(c, "INSERT INTO schema_migrations(version) VALUES($1)", {version});
        tx.commit();
      }
    } catch (...) {
      // The step's Tx has already rolled back during unwinding, so the unlock is not refused by an
      // aborted transaction. Its own result is ignored to let the original error through.
      PQclear(PQexec(c, "SELECT pg_advisory_unlock_all()"));
      throw;
    }
    exec(c, "SELECT pg_advisory_unlock_all()");
  }

  std::string url_;
  std::mutex mutex_;
  std::vector<PGconn*> idle_;
};

}  // namespace

std::unique_ptr<Store> openPostgres(const std::string& url) {
  // The constructor connects and migrates, so an unreachable database or a failing step throws
  // here rather than at the first request.
  return std::make_unique<PgStore>(url);
}

}  // namespace eg::server
