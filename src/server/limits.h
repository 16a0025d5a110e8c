#pragma once
// Request limits: a token bucket per key (a player's token, a client's
// address), and the checks on what a submission may carry.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace eg::server {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  // perMinute <= 0: no limit. burst: how many may come at once.
  RateLimiter(double perMinute, double burst) : perSecond_(perMinute / 60), burst_(burst) {}
  // True when the key may send one more now (and counts it).
  bool allow(const std::string& key, Clock::time_point now = Clock::now());
  // Seconds until the key may send again (at least 1).
  int retryAfter() const;

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  double perSecond_, burst_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

// A player's name: 1 to 16 letters, digits, spaces, '-' and '_'.
bool validName(std::string_view name);
// A player's token: 16 to 128 letters, digits, '-' and '_' (a random 128-bit
// value, in hex or base64url). Only its SHA-256 is ever stored.
bool validToken(std::string_view token);

}  // namespace eg::server
