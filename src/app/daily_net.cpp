/*
 * Talks to the board server on one worker thread, so the game's thread never waits for an answer.
 * Public calls post a job; jobs run one at a time in the order posted and leave their results as
 * events, which the game collects with poll(). Since the queue file is read and written inside
 * those jobs, they cannot overlap on it. The mutex guards what both sides touch: the job list, the
 * events, the busy and stopping flags, the queued count and the connection in use. A submitted run
 * goes to the queue file first and is sent from there, so one that gets no answer waits for a
 * later round.
 */
#include "app/daily_net.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>

#include "app/net_module.h"
#include "app/save_dir.h"
#include "core/prefs.h"
#include "runtime/headless/headless_platform.h"

namespace eg {

namespace {

using json = nlohmann::json;

// A whole number from a JSON answer, or `fallback`.
std::int64_t whole(const json& j, const char* key, std::int64_t fallback = 0) {
  const auto it = j.find(key);
  // A number with a fraction part, even 12.0, is not an integer to the JSON library and gives the
  // fallback.
  return it != j.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

std::string textOf(const json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

json parsed(const std::string& body) {
  // With exceptions off a bad body gives a discarded value, and that or anything else that is no
  // object becomes an empty one. Callers then find their keys missing and need no error path of
  // their own.
  json j = json::parse(body, nullptr, false);
  return j.is_object() ? j : json::object();
}

// The server's reason, cut to a line the card has room for.
std::string reasonOf(const std::string& body, int status) {
  std::string why = textOf(parsed(body), "error");
  if (why.empty()) why = "the server answered " + std::to_string(status);
  // Bytes outside printable ASCII become spaces before the cut, so it cannot split a UTF-8
  // character. A longer reason ends as 57 characters and three dots, 60 in all.
  for (char& c : why)
    if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) >= 0x7f) c = ' ';
  if (why.size() > 60) why = why.substr(0, 57) + "...";
  return why;
}

// Answers that leave the run in the queue: none at all (0), too many requests (429), still
// verifying (202) and server errors. Other statuses settle it.
bool sendLater(int status) {
  return status == 0 || status == 429 || status == 202 || status >= 500;
}

// Keeps the unreserved characters and writes other bytes as a percent sign and two hex digits: a
// space, 0x20, becomes %20.
std::string urlEncode(const std::string& s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
      out += static_cast<char>(c);
    else
      out += '%', out += kHex[c >> 4], out += kHex[c & 15];
  }
  return out;
}

}  // namespace

DailyNet::DailyNet(ServerUrl server, std::filesystem::path queueFile, NetLimits limits)
    : server_(std::move(server)),
      queueFile_(std::move(queueFile)),
      limits_(limits),
      thread_([this] { run(); }) {}

DailyNet::~DailyNet() {
  {
    // Jobs not yet begun are dropped, and a request under way is told to stop so that the join
    // need not sit out its timeout. The lock keeps current_ valid meanwhile: request() clears it
    // under the same lock before closing the connection.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
    if (current_) {
      std::string ignored;
      netModule(ignored)->stop(current_);
    }
  }
  wake_.notify_all();
  thread_.join();
}

void DailyNet::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // Set under the same lock that takes the job off the list. Otherwise waitIdle() could see an
      // empty list and no busy worker while a job was about to start.
      busy_ = true;
    }
    // Run without the lock, which jobs take themselves to emit events, and so that the game's
    // thread can post and poll meanwhile.
    job();
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    idle_.notify_all();
  }
}

void DailyNet::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void DailyNet::emit(Event e) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(e));
}

std::vector<DailyNet::Event> DailyNet::poll() {
  std::lock_guard lock(mutex_);
  // Hands over the events and leaves an empty list, so each is seen once.
  return std::exchange(events_, {});
}

void DailyNet::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return stopping_ || (jobs_.empty() && !busy_); });
}

int DailyNet::queued() const {
  std::lock_guard lock(mutex_);
  // The count as the last finished sending round left it; a run submitted since is not in it.
  return queued_;
}

// Runs on the worker thread and blocks until the answer is complete or has failed. Status 0 means
// no usable answer, with the body empty.
DailyNet::Answer DailyNet::request(const std::string& method, const std::string& path,
                                   const std::string& body, std::size_t cap) {
  Answer a;
  std::string error;
  const EgNetApi* net = netModule(error);
  if (!net) {
    a.error = "no answer from the server (" + error + ")";
    return a;
  }
  struct Reading {
    std::string& body;
    std::size_t cap;
    bool tooLarge = false;
  } reading{a.body, cap};
  const std::string fullPath = server_.path + path;
  // The request only points at the method, path and body, so these must outlive send(); that is
  // why fullPath is a named variable.
  const EgNetRequest req{method.c_str(),
                         fullPath.c_str(),
                         body.data(),
                         body.size(),
                         [](void* context, const char* data, std::size_t n) {
                           auto& r = *static_cast<Reading*>(context);
                           // Tested before appending, so the body never grows past the cap: with
                           // 90 bytes held and a cap of 100, a piece of 11 is turned away whole.
                           if (r.body.size() + n > r.cap) {
                             r.tooLarge = true;
                             return 0;
                           }
                           r.body.append(data, n);
                           return 1;
                         },
                         &reading};
  void* cli = net->open(server_.origin.c_str(), limits_.connectSeconds, limits_.readSeconds);
  if (!cli) {
    a.error = "no answer from the server (cannot connect to " + server_.origin + ")";
    return a;
  }
  {
    std::lock_guard lock(mutex_);
    // Looking at stopping_ and publishing current_ under one lock leaves no gap: either the
    // destructor finds the connection and stops it, or the request sees the flag and is not sent.
    if (stopping_) {
      net->close(cli);
      return a;
    }
    current_ = cli;
  }
  char why[256] = {};
  const int status = net->send(cli, &req, why, sizeof why);
  {
    std::lock_guard lock(mutex_);
    // Must come before close(), or the destructor could stop a connection that is already closed.
    current_ = nullptr;
  }
  net->close(cli);
  if (status == 0) {
    a.error = reading.tooLarge ? "the answer was too large"
                               : "no answer from the server (" + std::string(why) + ")";
    a.body.clear();
    return a;
  }
  a.status = status;
  return a;
}

void DailyNet::fetchDay() {
  post([this] {
    const Answer a = request("GET", "/api/daily", {}, limits_.maxAnswerBytes);
    Event e;
    e.status = a.status;
    const std::string date = a.status == 200 ? textOf(parsed(a.body), "date") : std::string();
    // A 200 alone is not enough: the date has to be one dailyChallenge accepts before it is passed
    // on as the server's day.
    if (dailyChallenge(date)) {
      e.kind = Event::Kind::Day;
      e.date = date;
    } else {
      e.text = a.status == 0 ? a.error : "the server did not say its day";
    }
    emit(std::move(e));
  });
}

void DailyNet::submit(QueuedRun run, std::string token) {
  post([this, run = std::move(run), token = std::move(token)] {
    DailyQueue q = readDailyQueue(queueFile_);
    // The same replay is not queued twice, so pressing submit again does not add a second copy.
    if (std::none_of(q.runs.begin(), q.runs.end(),
                     [&](const QueuedRun& r) { return r.replay == run.replay; }))
      q.runs.push_back(run);
    keepRecentRuns(q.runs);
    std::string error;
    if (!writeDailyQueue(queueFile_, q, error)) {
      Event e;
      e.kind = Event::Kind::Failed;
      e.text = "the run could not be kept for later: " + error;
      emit(std::move(e));
    }
    sendQueue(token, &run);
  });
}

void DailyNet::flush(std::string token) {
  // With no current run, every run in the round is reported as "kept".
  post([this, token = std::move(token)] { sendQueue(token, nullptr); });
}

// Sends the queue oldest first. A run the server took (or refused for good)
// leaves it; the first that gets no answer stops the round, and what is left
// waits for the next.
void DailyNet::sendQueue(const std::string& token, const QueuedRun* current) {
  DailyQueue q = readDailyQueue(queueFile_);
  if (q.damaged && current) q.runs.push_back(*current);  // the file could not hold it
  std::vector<QueuedRun> left;
  bool reachable = true;
  for (QueuedRun& r : q.runs) {
    if (!reachable) {
      left.push_back(std::move(r));
      continue;
    }
    Answer a;
    // A run the server already holds is asked after by its status path, which spares sending the
    // replay again. After a 404 the cleared status lets the block below post it in the same round.
    if (!r.status.empty()) {
      a = request("GET", r.status, {}, limits_.maxAnswerBytes);
      if (a.status == 404) r.status.clear();  // the server forgot it: send it again
    }
    if (r.status.empty()) {
      const json body{{"name", r.name}, {"token", token}, {"replay", r.replay}};
      a = request("POST", "/api/runs", body.dump(), limits_.maxAnswerBytes);
    }
    // A server with workers answers 202 and a status to ask until it is final.
    for (int i = 0; a.status == 202 && i < limits_.statusPolls; ++i) {
      const std::string status = textOf(parsed(a.body), "status");
      // Only a path of the expected form is followed; with any other the run stays at 202 and
      // polling ends.
      if (status.rfind("/api/submissions/", 0) != 0) break;
      r.status = status;
      {
        std::unique_lock lock(mutex_);
        // Waits a second between questions, but on wake_ so that the destructor can cut it short.
        // A newly posted job also wakes it, and the predicate then sends it back to waiting.
        if (wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; })) break;
      }
      a = request("GET", r.status, {}, limits_.maxAnswerBytes);
    }
    // The status path is worth keeping only while the server is still verifying; a run that stays
    // queued without one is posted anew next time.
    if (a.status != 202) r.status.clear();
    Event e;
    // Compared by replay text because the runs here were read from the file and are not the
    // caller's object.
    e.what = current && r.replay == current->replay ? "run" : "kept";
    e.date = r.date;
    e.status = a.status;
    if (sendLater(a.status)) {
      e.kind = Event::Kind::Kept;
      e.text = a.status == 0 ? a.error : reasonOf(a.body, a.status);
      // A run still being verified does not hold up the others. If three runs are queued and the
      // second gets 503, the first leaves when it got 201, and the second and third stay, the
      // third unsent.
      if (a.status != 202) reachable = false;  // no answer, or asked to wait
      left.push_back(std::move(r));
    } else if (a.status == 201 || a.status == 200) {
      const json j = parsed(a.body);
      e.kind = Event::Kind::Sent;
      e.score = whole(j, "score");
      e.rank = whole(j, "rank");
    } else if (a.status == 409) {
      e.kind = Event::Kind::Sent;  // on the board already: nothing more to do
      e.text = "on the board already";
    } else {
      e.kind = Event::Kind::Refused;
      e.text = reasonOf(a.body, a.status);
    }
    emit(std::move(e));
  }
  // Worked out before `left` replaces the runs. Those moved out of q.runs still count in its size,
  // so the comparison holds.
  const bool changed = left.size() != q.runs.size() || q.damaged;
  q.runs = std::move(left);
  if (changed ||
      std::any_of(q.runs.begin(), q.runs.end(), [](auto& r) { return !r.status.empty(); })) {
    std::string error;
    writeDailyQueue(queueFile_, q, error);
  }
  std::lock_guard lock(mutex_);
  queued_ = static_cast<int>(q.runs.size());
}

void DailyNet::board(std::string date, std::string token) {
  post([this, date = std::move(date), token = std::move(token)] {
    const std::string base = "/api/boards/daily/" + urlEncode(date) + "?limit=";
    Event e;
    std::map<std::int64_t, BoardLine> lines;  // by rank
    std::string failure;
    // Asks for the top 20, then for the places around the player, which needs a token. Both land
    // in one map by rank, so a line found in both answers appears once, and if either request
    // fails the whole board does.
    for (const std::string& path : {base + "20", base + "5&around=" + urlEncode(token)}) {
      if (token.empty() && path.find("around") != std::string::npos) continue;
      const Answer a = request("GET", path, {}, limits_.maxAnswerBytes);
      if (a.status != 200) {
        failure = a.status == 0 ? a.error : reasonOf(a.body, a.status);
        break;
      }
      const json j = parsed(a.body);
      const auto entries = j.find("entries");
      if (entries == j.end() || !entries->is_array()) {
        failure = "the board's answer is not a board";
        break;
      }
      for (const json& x : *entries) {
        if (!x.is_object()) continue;
        const std::int64_t rank = whole(x, "rank", -1), id = whole(x, "id", -1);
        std::string name = textOf(x, "name");
        // The fallback of -1 makes an entry without a rank or id fail here. Names from the server
        // must pass the same rule as the player's own.
        if (rank < 1 || id < 0 || !playerNameProblem(name).empty()) continue;  // not shown
        BoardLine& l = lines[rank];
        // Capped before narrowing, so a huge rank cannot overflow the int.
        l.rank = static_cast<int>(std::min<std::int64_t>(rank, 1'000'000'000));
        l.name = std::move(name);
        l.score = whole(x, "score");
        // Once marked as the player's, a line stays so when the second answer fills it again.
        // contains() must come first, as reading a missing key of a constant JSON object is
        // undefined.
        l.mine = l.mine || (x.contains("you") && x["you"].is_boolean() && x["you"].get<bool>());
        l.replayUrl = "/api/runs/" + std::to_string(id) + "/replay";
      }
    }
    if (!failure.empty()) {
      e.kind = Event::Kind::Failed;
      e.text = "the board cannot be reached: " + failure;
    } else {
      e.kind = Event::Kind::Board;
      e.date = date;
      // A line of rank 0 stands for the ranks between the top and the player's.
      for (auto& [rank, l] : lines) {
        // After rank 20, rank 21 follows directly, while rank 48 gets an empty line before it.
        if (!e.lines.empty() && rank > e.lines.back().rank + 1) e.lines.push_back({});
        e.lines.push_back(std::move(l));
      }
    }
    emit(std::move(e));
  });
}

void DailyNet::replay(std::string path) {
  post([this, path = std::move(path)] {
    Event e;
    const Answer a = request("GET", path, {}, limits_.maxReplayBytes);
    if (a.status == 200) {
      e.kind = Event::Kind::Replay;
      // Passed on unchecked apart from its size; whoever takes the event has to parse it.
      e.text = a.body;
    } else {
      e.kind = Event::Kind::Failed;
      e.text =
          "the run cannot be fetched: " + (a.status == 0 ? a.error : reasonOf(a.body, a.status));
    }
    emit(std::move(e));
  });
}

// Hands runDailyAutoplay a callback that submits the run and waits for the outcome. It returns 2
// when the address or name is unusable and 1 when no token could be made or a Failed event came; a
// run kept for later or refused still gives 0.
int runDailyAutoplayOnline(const AppOptions& options, std::ostream& out, std::ostream& err) {
  const auto finished = [&](const Platform& player, const std::string& date,
                            const std::string& replay) {
    const DailyIdentity id = loadDailyIdentity(player);
    std::string error;
    // A server given in the options wins over the one in the settings.
    const auto url = parseServerUrl(options.server.empty() ? id.server : options.server, error);
    if (!url) {
      err << "eightgrounds: --server: " << error << '\n';
      return 2;
    }
    if (id.name.empty()) {
      err << "eightgrounds: no name for the board: set name= under [settings] in "
          << prefsPath(player).string() << " (or choose one in the window)\n";
      return 2;
    }
    const std::string token = dailyToken(player);
    if (token.empty()) {
      err << "eightgrounds: no player token could be made\n";
      return 1;
    }
    DailyNet net(*url, player.saveDir() / kDailyQueueFileName);
    net.submit({date, id.name, replay, {}}, token);
    // Sending happens on the worker, so without this wait poll() could come back empty and the
    // destructor would cut the job off.
    net.waitIdle();
    int status = 0;
    for (const DailyNet::Event& e : net.poll()) {
      using Kind = DailyNet::Event::Kind;
      const std::string which = e.what == "run" ? "this run" : "a kept run of " + e.date;
      if (e.kind == Kind::Sent && e.text.empty())
        err << "eightgrounds: " << which << " verified: score " << e.score << ", rank " << e.rank
            << '\n';
      else if (e.kind == Kind::Sent)
        err << "eightgrounds: " << which << " is " << e.text << '\n';
      else if (e.kind == Kind::Kept)
        err << "eightgrounds: " << which
            << " is kept to be sent later: " << (e.status ? std::to_string(e.status) + " " : "")
            << e.text << "\n";
      else if (e.kind == Kind::Refused)
        err << "eightgrounds: " << which << " was not accepted: " << e.text << '\n';
      else
        err << "eightgrounds: " << e.text << '\n', status = 1;
    }
    err << "eightgrounds: runs waiting to be sent: " << net.queued() << '\n';
    return status;
  };
  return runDailyAutoplay(options, out, err, finished);
}

}  // namespace eg
