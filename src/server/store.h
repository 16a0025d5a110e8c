#pragma once
// Storage of verified runs, the day's boards, rejections and the queue of
// runs waiting for a verification worker, behind one interface with two
// engines: SQLite (embedded, one writer) and PostgreSQL (shared by any number
// of API processes and workers). Each creates its tables through versioned
// migrations when opened. Every statement is parameterised.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/rules.h"

namespace eg::server {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct NewRun {
  std::string tokenHash;  // SHA-256 of the player's token, hex
  std::string name;
  std::string replaySha;  // SHA-256 of the replay text: the same run twice is one run
  std::string replay;
  VerifiedRun run;
};

struct BoardEntry {
  std::int64_t rank = 0;
  std::int64_t runId = 0;
  std::string name;
  std::string tokenHash;
  std::int64_t score = 0;
  int levelsWon = 0;
  int kills = 0;
  std::int64_t frames = 0;
};

struct Board {
  std::int64_t total = 0;  // players on the day's board
  std::vector<BoardEntry> entries;
};

struct Rejection {
  std::string tokenHash, name, replaySha, reason;
  std::string replay;  // kept to look into abuse; never shown
};

// A run waiting for a worker, and what became of it.
struct Submission {
  std::int64_t id = 0;
  std::string tokenHash, name, replaySha, replay;
  std::string state;  // queued, verified, rejected, duplicate
  std::int64_t runId = 0;
  std::string reason;
};

struct StoredRun {
  std::string tokenHash, name;
  VerifiedRun run;
};

struct Added {
  bool duplicate = false;  // a run with the same replay is on the board already
  std::int64_t runId = 0;
};

// A day's players by score, in buckets of 1024 points, kept beside the board
// so a rank is a sum over a few buckets and a count within one, not a count
// of everyone ahead.
inline std::int64_t scoreBucket(std::int64_t score) { return score >= 0 ? score / 1024 : -1; }
inline std::int64_t bucketTop(std::int64_t bucket) { return bucket >= 0 ? (bucket + 1) * 1024 : 0; }

class Store {
 public:
  virtual ~Store() = default;
  // Stores a verified run and puts it on its day's board when it is the
  // player's best of that day. Returns once the transaction has committed.
  virtual Added addRun(const NewRun& run) = 0;
  virtual void addRejection(const Rejection& r) = 0;
  virtual bool hasReplay(const std::string& replaySha) = 0;
  // The best runs of a day, in order, from rank offset+1.
  virtual Board board(const std::string& date, int offset, int limit) = 0;
  // A player's rank on a day's board (0: not on it).
  virtual std::int64_t rankOf(const std::string& date, const std::string& tokenHash) = 0;
  virtual std::optional<std::string> replay(std::int64_t runId) = 0;
  virtual std::optional<StoredRun> runInfo(std::int64_t runId) = 0;
  virtual std::int64_t runCount() = 0;
  // Throws StoreError when the database does not answer.
  virtual void ping() = 0;
  virtual std::int64_t rejectionCount() = 0;

  // The queue for verification workers (PostgreSQL).
  virtual bool hasQueue() const { return false; }
  virtual std::int64_t enqueue(const Submission&) { throw StoreError("no queue on this engine"); }
  virtual std::optional<Submission> submission(std::int64_t) { return std::nullopt; }
  virtual std::int64_t queueDepth() { return 0; }
  // Claims one queued run and, in the same transaction, records what its
  // verification found: a run stored, a rejection or a duplicate. Returns
  // false when nothing was queued. A worker that dies mid-way leaves the run
  // queued for another.
  using Verify = std::function<Verification(const Submission&)>;
  virtual bool processOne(const Verify&) { return false; }

  virtual std::string engine() const = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is
// the path of an SQLite file.
std::unique_ptr<Store> openStore(const std::string& url);
std::unique_ptr<Store> openSqlite(const std::string& path);
std::unique_ptr<Store> openPostgres(const std::string& url);

}  // namespace eg::server
