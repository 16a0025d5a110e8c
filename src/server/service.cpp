/*
 * Turns HTTP requests into checks, verifications and store calls. A submitted run goes through the
 * address limit, the field checks, the player limit and a duplicate lookup before the costly
 * replay. It is then verified within the request or queued for runWorker(), and both ways end in
 * the same check(). Handlers run on many HTTP threads at once and share the store, the limiters,
 * the metrics and a count of free verification slots. A StoreError is left to travel up to the
 * exception handler set in routes(), which answers 503.
 */
#include "server/service.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "runtime/sha256.h"
#include "server/board_page.h"

namespace eg::server {
namespace {

using nlohmann::json;

Reply error(int status, const std::string& message) {
  return {status, json{{"error", message}}.dump()};
}

// Month and day are padded with zeros, since check() compares these dates as text with the one in
// a replay's header.
std::string formatDate(std::chrono::sys_days d) {
  const std::chrono::year_month_day ymd{d};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return buf;
}

// Exactly three conversions must succeed: a fourth would mean that %c found text after the day.
// The fields can be numbers and still name no real day, such as 31 April, which ok() catches.
std::optional<std::chrono::sys_days> parseDate(const std::string& s) {
  int y = 0;
  unsigned m = 0, d = 0;
  char tail = 0;
  if (s.size() != 10 || std::sscanf(s.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3)
    return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m},
                                        std::chrono::day{d}};
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days{ymd};
}

// The header lines a replay starts with, up to its input.
struct Header {
  // Stays false unless the first line carries the replay mark; the strings below stay empty when
  // their line is missing.
  bool replay = false;
  std::string version, daily, seed;
};

// Reads only as far as the "input" line, so the long part of a replay is not scanned. The values
// are what the sender claims, and check() compares them with the server's own. If a key is
// repeated, the last one counts.
Header readHeader(std::string_view text) {
  Header h;
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    // On a last line without a newline find() gives npos; min() cuts that to the text's size, and
    // pos then lies past the end, which stops the loop.
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      h.replay = line.rfind("eightgrounds-replay ", 0) == 0;
      first = false;
      if (!h.replay) break;
      continue;
    }
    if (line == "input") break;
    // The key must be followed by a space: "seed 42" gives "42", while "seeds 42" and a bare
    // "seed" give nothing. The length test comes first, so line[key.size()] stays in range.
    const auto value = [&](std::string_view key) -> std::optional<std::string> {
      if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ' ')
        return std::string(line.substr(key.size() + 1));
      return std::nullopt;
    };
    if (auto v = value("version")) h.version = *v;
    if (auto v = value("daily")) h.daily = *v;
    if (auto v = value("seed")) h.seed = *v;
  }
  return h;
}

// The header is used only when the server is set up behind a proxy, because a client can send the
// header itself. From "a, b" the result is "b".
std::string clientOf(const httplib::Request& req, bool trustProxy) {
  if (trustProxy && req.has_header("X-Forwarded-For")) {
    // The proxy appends the address it saw last.
    std::string v = req.get_header_value("X-Forwarded-For");
    const auto comma = v.rfind(',');
    if (comma != std::string::npos) v = v.substr(comma + 1);
    while (!v.empty() && v.front() == ' ') v.erase(0, 1);
    return v;
  }
  return req.remote_addr;
}

// Route labels for the metrics: the pattern, never the path itself.
std::string routeOf(const std::string& path) {
  // Order matters: the particular /api/ prefixes come before the general one, which would
  // otherwise swallow them. Paths with ids share one label, so the request counters do not grow
  // with the number of runs.
  if (path == "/api/daily") return "/api/daily";
  if (path == "/api/runs") return "/api/runs";
  if (path.rfind("/api/runs/", 0) == 0) return "/api/runs/:id/replay";
  if (path.rfind("/api/boards/daily/", 0) == 0) return "/api/boards/daily/:date";
  if (path.rfind("/api/submissions/", 0) == 0) return "/api/submissions/:id";
  if (path.rfind("/api/", 0) == 0) return "/api/other";
  if (path == "/healthz" || path == "/metrics") return path;
  if (path.rfind("/board", 0) == 0) return "/board";
  return "site";
}

// A retryAfter of 0 means no header. The JSON answers are marked no-store because the next run can
// change them.
void send(httplib::Response& res, const Reply& r) {
  res.status = r.status;
  if (r.retryAfter > 0) res.set_header("Retry-After", std::to_string(r.retryAfter));
  res.set_header("Cache-Control", "no-store");
  res.set_content(r.body, "application/json");
}

}  // namespace

// The store is kept by reference and must outlive the service. The limiters and slots read opt_
// because options has been moved from by then, so opt_ has to be declared before them in the
// class. hardware_concurrency() may return 0, hence the minimum of one slot.
Service::Service(Store& store, GameRules rules, ServiceOptions options)
    : store_(store),
      rules_(std::move(rules)),
      opt_(std::move(options)),
      byToken_(opt_.tokenPerMinute, opt_.tokenBurst),
      byIp_(opt_.ipPerMinute, opt_.ipBurst),
      slots_(opt_.verifiers > 0
                 ? opt_.verifiers
                 : std::max(1, static_cast<int>(std::thread::hardware_concurrency()))) {}

// Days change at midnight UTC, whatever the machine's time zone, unless a fixed day was set in the
// options.
std::string Service::today() const {
  if (opt_.today) return *opt_.today;
  return formatDate(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
}

// Subtracting on sys_days crosses month and year ends correctly. If today's text does not parse,
// the result is empty.
std::string Service::yesterday() const {
  const auto d = parseDate(today());
  return d ? formatDate(*d - std::chrono::days{1}) : "";
}

// "accepts" lists the same two days that check() lets through, so a client can tell beforehand
// which runs will be considered.
Reply Service::daily() const {
  const auto day = rules_.day(today());
  if (!day) return error(500, "no challenge for today");
  return {200, json{{"date", day->date},
                    {"seed", day->seed},
                    {"ground", day->ground},
                    {"version", rules_.version},
                    {"frameCap", day->frameCap},
                    {"accepts", {today(), yesterday()}}}
                   .dump()};
}

// Slots limit how many simulations run at once, separately from the number of HTTP threads. A
// caller blocks here until one is free, and waiting_ counts the blocked callers for the queue
// depth in metricsText().
Verification Service::verifyNow(const std::string& replay, std::int64_t frameCap) {
  {
    std::unique_lock lock(slotsMutex_);
    ++waiting_;
    slotsFree_.wait(lock, [&] { return slots_ > 0; });
    --waiting_;
    --slots_;
  }
  // The clock starts once a slot is held, so time spent waiting for one does not count as
  // verification time.
  const auto start = std::chrono::steady_clock::now();
  Verification v;
  // Exceptions stop here because the slot must be given back below. If one escaped, the slot would
  // be lost, and after enough losses every later caller would wait for ever.
  try {
    v = opt_.isolate ? verifyIsolated(rules_, replay, frameCap, opt_.cpuSeconds)
                     : rules_.verify(replay, frameCap);
  } catch (const std::exception& e) {
    v = {std::nullopt, std::string("the replay could not be played: ") + e.what()};
  }
  metrics_.verified(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  {
    std::lock_guard lock(slotsMutex_);
    ++slots_;
  }
  // One slot was freed, so one waiter is woken. The lock is released first, so that thread does
  // not wake only to block on it.
  slotsFree_.notify_one();
  return v;
}

// Goes from cheap to costly: the header comparisons are text work, and only a run that claims the
// right version, day and seed reaches the simulation. A failure comes back as a reason rather than
// an exception.
Verification Service::check(const std::string& replay) {
  const Header h = readHeader(replay);
  if (!h.replay) return {std::nullopt, "not a replay file"};
  // Versions must be equal, not merely compatible. The sender's text is cut to 32 characters
  // before it goes into the message.
  if (h.version != rules_.version)
    return {std::nullopt, "recorded by another version of the game (" + h.version.substr(0, 32) +
                              "; this server verifies " + rules_.version + ")"};
  if (h.daily.empty()) return {std::nullopt, "not a daily run"};
  if (h.daily != today() && h.daily != yesterday())
    return {std::nullopt, "not today's or yesterday's hunt: " + h.daily.substr(0, 16)};
  const auto day = rules_.day(h.daily);
  if (!day) return {std::nullopt, "not a daily run: bad date"};
  if (h.seed != std::to_string(day->seed)) return {std::nullopt, "not the day's seed"};
  Verification v = verifyNow(replay, day->frameCap);
  // The header was only a claim, so the date and ground that the replay produced are compared with
  // the day's as well.
  if (v.run && (v.run->date != day->date || v.run->ground != day->ground))
    return {std::nullopt, "not the day's challenge"};
  // Keeps a rejection from reaching the player and the rejections table without a reason.
  if (!v.run && !v.retry && v.reason.empty()) v.reason = "did not verify";
  return v;
}

// Shared by a direct submission and a finished queued one, so both give the same answer. The rank
// is asked for by day and player, not by run id.
Reply Service::finishRun(const std::string& tokenHash, std::int64_t runId, const VerifiedRun& run) {
  const std::int64_t rank = store_.rankOf(run.date, tokenHash);
  return {201, json{{"id", runId},
                    {"date", run.date},
                    {"ground", run.ground},
                    {"score", run.score},
                    {"levelsWon", run.levelsWon},
                    {"kills", run.kills},
                    {"frames", run.frames},
                    {"hash", run.hash},
                    {"rank", rank},
                    {"replay", "/api/runs/" + std::to_string(runId) + "/replay"}}
                   .dump()};
}

// The address limit comes before the body is parsed, so refusing a flood costs little. The player
// limit has to wait until the token has been read and checked. An attempt uses up its allowance
// even if a later check refuses it.
Reply Service::submit(const std::string& body, const std::string& client) {
  if (!byIp_.allow(client)) {
    Reply r = error(429, "too many runs from this address; try again later");
    r.retryAfter = byIp_.retryAfter();
    return r;
  }
  // Parsing is told not to throw, so malformed JSON gets a 400 here rather than a 500 from the
  // exception handler.
  const json j = json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return error(400, "the body is not a JSON object");
  const auto field = [&](const char* key) -> std::optional<std::string> {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  const auto name = field("name"), token = field("token"), replay = field("replay");
  if (!name || !token || !replay)
    return error(400, "name, token and replay are needed, each a string");
  if (!validName(*name)) return error(400, "a name is 1 to 16 letters, digits, spaces, '-' or '_'");
  if (!validToken(*token)) return error(400, "the token is not a player token");
  // From here on the hash stands for the player: the limiter and the store are given it instead of
  // the token.
  const std::string tokenHash = sha256Hex(*token);
  if (!byToken_.allow(tokenHash)) {
    Reply r = error(429, "too many runs from this player; try again later");
    r.retryAfter = byToken_.retryAfter();
    return r;
  }
  if (replay->size() > opt_.maxReplayBytes)
    return error(413,
                 "the replay is larger than " + std::to_string(opt_.maxReplayBytes) + " bytes");
  const std::string replaySha = sha256Hex(*replay);
  // Saves a simulation for a replay already stored. Two equal submissions can both get past this
  // point at the same time; addRun() reports the second as a duplicate below.
  if (store_.hasReplay(replaySha)) return error(409, "this run is on the board already");

  if (opt_.queue) {
    // Cheap checks here; the replay itself is a worker's.
    const Header h = readHeader(*replay);
    if (!h.replay || h.version != rules_.version || h.daily.empty() ||
        (h.daily != today() && h.daily != yesterday())) {
      // Called for its wording of the reason: check() makes these same tests before it would
      // replay anything.
      const Verification v = check(*replay);
      store_.addRejection({tokenHash, *name, replaySha, v.reason, *replay});
      metrics_.rejected(v.reason);
      return error(422, v.reason);
    }
    const std::int64_t id = store_.enqueue({0, tokenHash, *name, replaySha, *replay, "", 0, ""});
    // The request is held open for up to queueWaitSeconds, so a quick verification is answered in
    // one exchange: 2.5 seconds becomes 2500 ms, with a look every 20 ms. After that the client
    // gets a 202 and a path to ask again.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<int>(opt_.queueWaitSeconds * 1000));
    while (std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const Reply r = submissionStatus(id);
      // Among the answers of submissionStatus(), 202 alone means still queued; any other is final
      // and goes straight to the client.
      if (r.status != 202) return r;
    }
    return {202, json{{"queued", id}, {"status", "/api/submissions/" + std::to_string(id)}}.dump()};
  }

  const Verification v = check(*replay);
  // Tested before the missing run below, because a retry has no run either and would otherwise be
  // stored as a rejection.
  if (v.retry) {
    Reply r = error(503, v.reason + "; send it again later");
    r.retryAfter = 10;
    return r;
  }
  if (!v.run) {
    store_.addRejection({tokenHash, *name, replaySha, v.reason, *replay});
    metrics_.rejected(v.reason);
    return error(422, v.reason);
  }
  const Added a = store_.addRun({tokenHash, *name, replaySha, *replay, *v.run});
  if (a.duplicate) return error(409, "this run is on the board already");
  return finishRun(tokenHash, a.runId, *v.run);
}

// Serves both the waiting loop in submit() and the status route. A state other than the three
// named here is treated as verified, and its figures are read back from the stored run.
Reply Service::submissionStatus(std::int64_t id) {
  const auto s = store_.submission(id);
  if (!s) return error(404, "no such submission");
  if (s->state == "queued")
    return {202, json{{"queued", id}, {"status", "/api/submissions/" + std::to_string(id)}}.dump()};
  if (s->state == "rejected") return error(422, s->reason);
  if (s->state == "duplicate") return error(409, "this run is on the board already");
  // Verified: the stored figures are the server's own.
  const auto b = store_.runInfo(s->runId);
  if (!b) return error(500, "the run is missing");
  return finishRun(b->tokenHash, s->runId, b->run);
}

namespace {
// A whole number from lo to hi, or nothing.
std::optional<int> wholeIn(const std::string& text, int lo, int hi) {
  // At most nine digits are let through, so the largest value is 999999999, which fits an int, and
  // stoi() cannot overflow. Signs and spaces are refused too, as they are not digits.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int v = std::stoi(text);
  if (v < lo || v > hi) return std::nullopt;
  return v;
}
}  // namespace

// The options arrive as text, and an empty one means it was not given: the limit is then 20 and
// the offset 0. When "around" finds a ranked player, that player's place replaces the offset.
Reply Service::board(const std::string& date, const std::string& limitText,
                     const std::string& around, const std::string& offsetText) {
  if (!parseDate(date)) return error(400, "a date is YYYY-MM-DD");
  int limit = 20, offset = 0;
  if (!limitText.empty()) {
    const auto v = wholeIn(limitText, 1, 100);
    if (!v) return error(400, "limit is a whole number from 1 to 100");
    limit = *v;
  }
  if (!offsetText.empty()) {
    const auto v = wholeIn(offsetText, 0, 100000000);
    if (!v) return error(400, "offset is a whole number from 0");
    offset = *v;
  }
  std::string youHash;
  std::int64_t you = 0;
  if (!around.empty()) {
    if (!validToken(around)) return error(400, "around is a player token");
    youHash = sha256Hex(around);
    // A rank of 0 means no place on that day, and the offset stays as given. With rank 37 and
    // limit 20 the offset becomes 37 - 1 - 10 = 26, so the page starts at place 27; near the top
    // it is held at 0.
    you = store_.rankOf(date, youHash);
    // The player in the middle of the page.
    if (you > 0) offset = static_cast<int>(std::max<std::int64_t>(0, you - 1 - limit / 2));
  }
  const Board b = store_.board(date, offset, limit);
  json entries = json::array();
  for (const auto& e : b.entries) {
    json row{
        {"rank", e.rank},           {"id", e.runId},
        {"name", e.name},           {"score", e.score},
        {"levelsWon", e.levelsWon}, {"kills", e.kills},
        {"frames", e.frames},       {"replay", "/api/runs/" + std::to_string(e.runId) + "/replay"}};
    // Marks the caller's own row. The hash is compared here but not included in the answer.
    if (!youHash.empty() && e.tokenHash == youHash) row["you"] = true;
    entries.push_back(std::move(row));
  }
  json out{{"date", date}, {"total", b.total}, {"entries", std::move(entries)}};
  // The key appears only when "around" was given; null then says that the player has no run on the
  // board that day.
  if (!around.empty()) out["you"] = you > 0 ? json(you) : json(nullptr);
  return {200, out.dump()};
}

std::string Service::metricsText() {
  std::int64_t runs = 0;
  {
    // Counting a large table is not free: once every few seconds is enough.
    std::lock_guard lock(countMutex_);
    const auto now = std::chrono::steady_clock::now();
    // A negative count means none has been taken yet. The lock is held while counting, so scrapes
    // that arrive together share one count.
    if (cachedRuns_ < 0 || now - countedAt_ > std::chrono::seconds(5)) {
      cachedRuns_ = store_.runCount();
      countedAt_ = now;
    }
    runs = cachedRuns_;
  }
  // Adds the callers waiting for a slot in this process to the submissions queued in the database,
  // if the store has a queue.
  const std::int64_t depth = waiting_.load() + (store_.hasQueue() ? store_.queueDepth() : 0);
  return metrics_.text(depth, runs);
}

// Registers the handlers and must run before the server starts listening. Most of them capture
// this, so the service must outlive the serving.
void Service::routes(httplib::Server& http) {
  http.set_payload_max_length(opt_.maxBodyBytes);
  http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    metrics_.request(routeOf(req.path), res.status);
  });
  http.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // A handler that built its own error has set a body already, and that is left alone. Only
        // errors without a body, such as an unknown path, get a text here.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const char* what = res.status == 413   ? "the request is too large"
                           : res.status == 404 ? "not found"
                                               : "bad request";
        res.set_content(json{{"error", what}}.dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
      }));
  // The exception's own message goes to the log and the client sees only a general one. StoreError
  // is caught first so that a storage failure gives 503, not the 500 of other exceptions.
  http.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "internal error";
        int status = 500;
        try {
          std::rethrow_exception(ep);
        } catch (const StoreError& e) {
          std::cerr << "eightgrounds-server: " << e.what() << '\n';
          what = "storage unavailable";
          status = 503;
        } catch (const std::exception& e) {
          std::cerr << "eightgrounds-server: " << e.what() << '\n';
        } catch (...) {
        }
        res.status = status;
        res.set_content(json{{"error", what}}.dump(), "application/json");
      });
  http.set_default_headers({{"X-Content-Type-Options", "nosniff"}});

  http.Get("/api/daily",
           [this](const httplib::Request&, httplib::Response& res) { send(res, daily()); });
  http.Post("/api/runs", [this](const httplib::Request& req, httplib::Response& res) {
    send(res, submit(req.body, clientOf(req, opt_.trustProxy)));
  });
  // Takes any single path segment; board() decides whether it is a date and answers 400 if not.
  http.Get(R"(/api/boards/daily/([^/]+))",
           [this](const httplib::Request& req, httplib::Response& res) {
             send(res, board(req.matches[1], req.get_param_value("limit"),
                             req.get_param_value("around"), req.get_param_value("offset")));
           });
  // At most 18 digits match, which keeps stoll() within 64 bits; a longer number does not match
  // this route.
  http.Get(R"(/api/runs/(\d{1,18})/replay)",
           [this](const httplib::Request& req, httplib::Response& res) {
             // Unlike the JSON answers, a replay may be kept by browsers and proxies, for 86400
             // seconds or one day.
             const auto text = store_.replay(std::stoll(req.matches[1]));
             if (!text) return send(res, error(404, "no such run"));
             res.set_header("Cache-Control", "public, max-age=86400");
             res.set_content(*text, "text/plain; charset=utf-8");
           });
  http.Get(R"(/api/submissions/(\d{1,18}))",
           [this](const httplib::Request& req, httplib::Response& res) {
             send(res, submissionStatus(std::stoll(req.matches[1])));
           });
  http.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
    // If this throws a StoreError, the exception handler answers 503, so "ok" is sent only after
    // ping() has returned.
    store_.ping();
    send(res, {200, json{{"status", "ok"}, {"engine", store_.engine()}}.dump()});
  });
  http.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(metricsText(), "text/plain; version=0.0.4");
  });
  // The handler keeps a view, not a copy. That works because the three bodies are literals with
  // static lifetime; a view of a temporary string would dangle.
  const auto page = [](const char* type, std::string_view body) {
    return [type, body](const httplib::Request&, httplib::Response& res) {
      // The page's scripts and styles are its own files: nothing inline runs.
      res.set_header("Content-Security-Policy",
                     "default-src 'self'; object-src 'none'; base-uri 'none'");
      res.set_content(std::string(body), type);
    };
  };
  http.Get("/board", page("text/html; charset=utf-8", boardHtml()));
  http.Get("/board.js", page("text/javascript; charset=utf-8", boardJs()));
  http.Get("/board.css", page("text/css; charset=utf-8", boardCss()));
  // With a site folder its files are served at the root; without one the root leads to the board.
  if (!opt_.site.empty()) {
    http.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    http.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
    if (!http.set_mount_point("/", opt_.site))
      throw std::runtime_error("cannot serve " + opt_.site + ": not a folder");
  } else {
    http.Get("/",
             [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/board"); });
  }
}

// Several threads may run this on the same store and service. stop is read between submissions, so
// one already being verified is finished first.
void runWorker(Store& store, Service& service, const std::atomic<bool>& stop) {
  while (!stop) {
    bool did = false;
    try {
      did = store.processOne([&](const Submission& s) { return service.check(s.replay); });
    } catch (const StoreError& e) {
      std::cerr << "eightgrounds-server: worker: " << e.what() << '\n';
      // Without the pause, a database that is down would have every worker retrying and logging in
      // a tight loop.
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // An empty queue is looked at again after 50 ms; after a submission was handled the next is
    // tried at once.
    if (!did) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace eg::server
