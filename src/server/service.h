#pragma once
// The board server: the API, the board page and the site, over a store and
// the game's rules. Every run is replayed before it is ranked; what the
// client claims about its score is never read.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>

#include "server/limits.h"
#include "server/metrics.h"
#include "server/rules.h"
#include "server/store.h"

namespace eg::server {

struct ServiceOptions {
  std::size_t maxReplayBytes = 1 << 20;  // a day's longest run is far shorter
  std::size_t maxBodyBytes = 2 << 20;
  double tokenPerMinute = 6, tokenBurst = 6;  // one player's submissions
  double ipPerMinute = 120, ipBurst = 60;     // one address's submissions
  double cpuSeconds = 10;                     // per verification
  int verifiers = 0;                          // at once (0: one per core)
  bool isolate = true;  // verify in a child process (off only for stand-in rules)
  bool queue = false;   // hand runs to workers through the store's queue
  double queueWaitSeconds = 20;
  bool trustProxy = false;           // the client's address from X-Forwarded-For
  std::string site;                  // folder of the browser game, served at /
  std::optional<std::string> today;  // a fixed date instead of the clock's (tests)
};

struct Reply {
  int status = 200;
  std::string body;  // JSON
  int retryAfter = 0;
};

class Service {
 public:
  Service(Store& store, GameRules rules, ServiceOptions options);

  void routes(httplib::Server& http);

  // The API's parts, apart from HTTP.
  Reply daily() const;
  Reply submit(const std::string& body, const std::string& client);
  // A day's board: limit entries from offset, or around a player's own.
  Reply board(const std::string& date, const std::string& limit, const std::string& around,
              const std::string& offset = "");
  Reply submissionStatus(std::int64_t id);
  std::string metricsText();

  // What a worker does with a queued run: the checks and the replay.
  Verification check(const std::string& replay);

  std::string today() const;
  std::string yesterday() const;

 private:
  // The answer for a stored run: its figures and the player's rank.
  Reply finishRun(const std::string& tokenHash, std::int64_t runId, const VerifiedRun& run);
  Verification verifyNow(const std::string& replay, std::int64_t frameCap);

  Store& store_;
  GameRules rules_;
  ServiceOptions opt_;
  Metrics metrics_;
  RateLimiter byToken_, byIp_;
  // Verifications at once, and how many wait for a turn.
  std::mutex slotsMutex_;
  std::condition_variable slotsFree_;
  int slots_;
  std::atomic<std::int64_t> waiting_{0};
  std::mutex countMutex_;
  std::int64_t cachedRuns_ = -1;
  std::chrono::steady_clock::time_point countedAt_;
};

// Verification workers: claim queued runs until stop is set.
void runWorker(Store& store, Service& service, const std::atomic<bool>& stop);

}  // namespace eg::server
