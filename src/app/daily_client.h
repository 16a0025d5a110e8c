#pragma once
// What the daily board's client keeps and checks without the network: the
// server's address, the player's name and token (in settings.ini) and the
// runs waiting to be sent (a small file beside the save). The sending itself
// is daily_net.h's, on a thread of its own.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/platform.h"

namespace eg {

// A board server's address: http:// or https://, a host, an optional port
// and path.
struct ServerUrl {
  std::string scheme;  // "http" or "https"
  std::string host;
  int port = 0;
  std::string origin;  // scheme://host:port, what a connection is made to
  std::string path;    // the prefix of every request ("" or "/some/where")
};

// The address in `text`, or nothing with `error` saying why (anything but
// http:// and https:// is refused).
std::optional<ServerUrl> parseServerUrl(std::string_view text, std::string& error);

// Why `name` cannot be shown on a board ("" when it can): 1 to 16 letters,
// digits, spaces, '-' and '_', and not only spaces.
std::string playerNameProblem(std::string_view name);

// The player's board settings in settings.ini ([settings] server=, name=,
// token=). A token or name that breaks its rule reads as none.
struct DailyIdentity {
  std::string server;
  std::string name;
  std::string token;
};
DailyIdentity loadDailyIdentity(const Platform& platform);
// 128 bits from the system's random source, as 32 hex digits; "" when the
// source cannot be read.
std::string makeDailyToken();
// The player's token, made and kept on first use; "" when none could be made.
std::string dailyToken(const Platform& platform);
// Keeps the name chosen (which must pass playerNameProblem).
bool saveDailyName(const Platform& platform, const std::string& name);

// ---- runs waiting to be sent

struct QueuedRun {
  std::string date;    // the run's day
  std::string name;    // the name it is sent with
  std::string replay;  // the replay text
  std::string status;  // a submission the server is still verifying (its status path)
  friend bool operator==(const QueuedRun&, const QueuedRun&) = default;
};

inline constexpr std::string_view kDailyQueueFileName = "daily_queue.txt";
inline constexpr std::size_t kMaxQueuedReplayBytes = 4u << 20;
inline constexpr std::size_t kMaxQueueFileBytes = 16u << 20;
inline constexpr int kQueueDays = 7, kQueueRunsADay = 10;

struct DailyQueue {
  std::vector<QueuedRun> runs;
  // The file there could not be read or is not a queue: the next write sets
  // it aside instead of writing over it.
  bool damaged = false;
  std::string problem;
};
DailyQueue readDailyQueue(const std::filesystem::path& file);
std::string serialiseDailyQueue(const std::vector<QueuedRun>& runs);
// Writes the queue with the safe writer (a damaged file set aside first);
// false with `error` when it could not be written (the old file is as it was).
bool writeDailyQueue(const std::filesystem::path& file, DailyQueue& queue, std::string& error);
// Keeps the runs of the seven latest days among them, ten a day at most
// (the latest), oldest first.
void keepRecentRuns(std::vector<QueuedRun>& runs);

}  // namespace eg
