/*
 * Counts requests, verification times and rejections in memory and prints them for a scraper. The
 * recording methods and text() take the same mutex, so a printout is consistent in itself: the
 * histogram's buckets, sum and count belong to the same set of verifications. The counts begin at
 * zero with each process, while the two gauges are handed in by the caller.
 */
#include "server/metrics.h"

#include <sstream>

namespace eg::server {

void Metrics::request(const std::string& route, int status) {
  std::lock_guard lock(mutex_);
  // A pair seen for the first time is created at 0 by the map and then counted.
  ++requests_[{route, status}];
}

void Metrics::verified(double seconds) {
  std::lock_guard lock(mutex_);
  ++verifyCount_;
  verifySum_ += seconds;
  // Buckets are cumulative, as the format requires: 0.03 seconds adds one to the 0.05 bucket and
  // to each larger one. A time of 12 seconds fits none and shows only in verifyCount_.
  for (std::size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) ++buckets_[i];
}

// A reason without a colon is kept whole, since find() then gives npos and substr() takes
// everything.
void Metrics::rejected(const std::string& reason) {
  std::lock_guard lock(mutex_);
  // Reasons are the server's own fixed texts up to the first ':' (what
  // follows names the line or the figure), so the labels stay few.
  ++rejections_[reason.substr(0, reason.find(':'))];
}

namespace {
// Escapes the three characters that would break a quoted label value: a backslash, a quote and a
// newline.
std::string label(const std::string& v) {
  std::string out;
  for (char c : v) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}
}  // namespace

std::string Metrics::text(std::int64_t queueDepth, std::int64_t runsStored) const {
  std::lock_guard lock(mutex_);
  std::ostringstream o;
  o << "# HELP eg_http_requests_total HTTP requests by route and status.\n"
       "# TYPE eg_http_requests_total counter\n";
  for (const auto& [key, n] : requests_)
    o << "eg_http_requests_total{route=\"" << label(key.first) << "\",status=\"" << key.second
      << "\"} " << n << '\n';
  o << "# HELP eg_verify_seconds Time to verify one run (replayed headless).\n"
       "# TYPE eg_verify_seconds histogram\n";
  for (std::size_t i = 0; i < kBuckets.size(); ++i)
    o << "eg_verify_seconds_bucket{le=\"" << kBuckets[i] << "\"} " << buckets_[i] << '\n';
  // The +Inf bucket includes every observation, so it prints the same number as the count line.
  o << "eg_verify_seconds_bucket{le=\"+Inf\"} " << verifyCount_ << '\n'
    << "eg_verify_seconds_sum " << verifySum_ << '\n'
    << "eg_verify_seconds_count " << verifyCount_ << '\n';
  o << "# HELP eg_runs_rejected_total Runs that did not verify, by reason.\n"
       "# TYPE eg_runs_rejected_total counter\n";
  for (const auto& [reason, n] : rejections_)
    o << "eg_runs_rejected_total{reason=\"" << label(reason) << "\"} " << n << '\n';
  o << "# HELP eg_verify_queue_depth Runs waiting to be verified.\n"
       "# TYPE eg_verify_queue_depth gauge\n"
    << "eg_verify_queue_depth " << queueDepth << '\n'
    << "# HELP eg_runs_stored Verified runs in storage.\n"
       "# TYPE eg_runs_stored gauge\n"
    << "eg_runs_stored " << runsStored << '\n';
  return o.str();
}

}  // namespace eg::server
