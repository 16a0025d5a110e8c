#pragma once
// The daily board's client on the desktop: every request to the board server
// runs on a thread of its own, one after another, with a time limit and a cap
// on what it reads; the game's thread hands requests in and polls for what
// came back, so a slow or absent network never holds up a frame.
//
// A run to submit goes into the queue file first, then the queue is sent
// oldest first; what the server cannot take now (no answer, 429, 5xx, or a
// run it is still verifying) stays there for the next try.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/daily_client.h"
#include "app/daily_session.h"

namespace eg {

struct NetLimits {
  int connectSeconds = 5;
  int readSeconds = 30;  // a server with workers may take 20 s before it answers 202
  std::size_t maxAnswerBytes = 256u << 10;
  std::size_t maxReplayBytes = kMaxQueuedReplayBytes;
  int statusPolls = 20;  // a queued submission's status asked this often, a second apart
};

class DailyNet {
 public:
  struct Event {
    enum class Kind { Day, Sent, Kept, Refused, Board, Replay, Failed };
    Kind kind = Kind::Failed;
    std::string what;  // Sent/Kept/Refused: "run" (the one just submitted) or "kept"
    std::string date;  // Day: the server's today; Sent/Kept/Refused: the run's day
    int status = 0;    // the HTTP status (0: no answer)
    std::int64_t score = 0, rank = 0;
    std::string text;              // Refused/Failed: why; Replay: the replay's text
    std::vector<BoardLine> lines;  // Board: top runs and the player's neighbours
  };

  DailyNet(ServerUrl server, std::filesystem::path queueFile, NetLimits limits = {});
  // Cuts the request under way short and drops the rest.
  ~DailyNet();
  DailyNet(const DailyNet&) = delete;
  DailyNet& operator=(const DailyNet&) = delete;

  // Asks the server's day (GET /api/daily).
  void fetchDay();
  // Keeps `run` in the queue, then sends the queue (with `token`).
  void submit(QueuedRun run, std::string token);
  // Sends what the queue holds.
  void flush(std::string token);
  // The board of `date`: its top 20 and the page around the player.
  void board(std::string date, std::string token);
  // Downloads a run's replay (a path on the server, as a board line gives it).
  void replay(std::string path);

  // What came back since the last call, in order.
  std::vector<Event> poll();
  // Waits until every request handed in has finished.
  void waitIdle();
  // Runs waiting in the queue file after the last request.
  int queued() const;
  const ServerUrl& server() const { return server_; }

 private:
  struct Answer {
    int status = 0;  // 0: no answer
    std::string body;
    std::string error;
  };
  Answer request(const std::string& method, const std::string& path, const std::string& body,
                 std::size_t cap);
  void post(std::function<void()> job);
  void emit(Event e);
  void sendQueue(const std::string& token, const QueuedRun* current);
  void run();

  ServerUrl server_;
  std::filesystem::path queueFile_;
  NetLimits limits_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  std::vector<Event> events_;
  bool busy_ = false, stopping_ = false;
  void* current_ = nullptr;  // the request under way (a module client), to cut short
  int queued_ = 0;
  std::thread thread_;  // last: starts with everything above made
};

// --headless --autoplay --daily with a board server: the run as
// runDailyAutoplay plays it, then sent (or kept in the queue) with the name
// and token of the save directory's settings.ini; what came of it goes to
// `err`, one line a run.
int runDailyAutoplayOnline(const AppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace eg
