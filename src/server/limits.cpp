/*
 * Decides whether a submission may go ahead: a token bucket per key limits the rate, and plain
 * character and length checks cover names and tokens. Buckets refill by arithmetic on the time
 * since their last use, so no timer is needed, and one mutex guards the table.
 */
#include "server/limits.h"

#include <algorithm>
#include <cmath>

#include "app/daily.h"

namespace eg::server {

bool RateLimiter::allow(const std::string& key, Clock::time_point now) {
  if (perSecond_ <= 0) return true;
  std::lock_guard lock(mutex_);
  // Full buckets say nothing a fresh one would not: drop them now and then
  // so a flood of addresses cannot grow the table without end.
  if (buckets_.size() > 100000)
    std::erase_if(buckets_, [&](const auto& kv) {
      const double dt = std::chrono::duration<double>(now - kv.second.at).count();
      return kv.second.tokens + dt * perSecond_ >= burst_;
    });
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  // At 30 a minute perSecond_ is 0.5, so a bucket left with 0.2 tokens holds 2.2 after 4 seconds,
  // and 1.2 once this call has taken its own. The max() covers a thread that read the clock
  // earlier but got the lock later, which would make dt negative.
  if (!fresh) {
    const double dt = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, dt) * perSecond_);
    b.at = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

// The time an empty bucket needs to gain one token, rounded up: at 0.4 a second that is 2.5, so 3.
int RateLimiter::retryAfter() const {
  if (perSecond_ <= 0) return 1;
  return std::max(1, static_cast<int>(std::ceil(1 / perSecond_)));
}

bool validName(std::string_view name) {
  return !name.empty() && name.size() <= kDailyNameMax &&
         std::all_of(name.begin(), name.end(), isDailyNameChar);
}

bool validToken(std::string_view token) {
  if (token.size() < 16 || token.size() > 128) return false;
  return std::all_of(token.begin(), token.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

}  // namespace eg::server
