#pragma once
// Counters for /metrics, in Prometheus' text format.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace eg::server {

class Metrics {
 public:
  void request(const std::string& route, int status);
  void verified(double seconds);
  void rejected(const std::string& reason);
  // Gauges are read when scraped: waiting verifications, runs stored.
  std::string text(std::int64_t queueDepth, std::int64_t runsStored) const;

 private:
  static constexpr std::array<double, 10> kBuckets = {0.005, 0.01, 0.025, 0.05, 0.1,
                                                      0.25,  0.5,  1,     2.5,  10};
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, std::int64_t> requests_;
  std::array<std::int64_t, kBuckets.size()> buckets_{};
  std::int64_t verifyCount_ = 0;
  double verifySum_ = 0;
  std::map<std::string, std::int64_t> rejections_;
};

}  // namespace eg::server
