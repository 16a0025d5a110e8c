// The board server's HTTP, storage and limits, over an SQLite file and
// stand-in game rules (the real rules' forged-run checks run against the
// built server in server_suite.py). A stand-in run is a replay-shaped text
// whose input section says what its score is.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/limits.h"
#include "server/service.h"
#include "support/temp_dir.h"

namespace eg::server {
namespace {

using nlohmann::json;

// The service is given this date as today, so the tests don't depend on the clock: 2027-01-02 is
// yesterday and still counts, 2027-01-01 is a day too old.
constexpr const char* kToday = "2027-01-03";

// Gives 1000 to 1999, the same for a date throughout a test run. The rules and replay() both call
// it, so their seeds agree, and a seed of 7 can't match any day.
std::uint64_t seedOf(std::string_view date) {
  return 1000 + std::hash<std::string_view>{}(date) % 1000;
}

// Verification here only reads what the text claims, so a test picks the outcome through the
// numbers it writes. The day rule checks length alone: 2027-13-01 passes it, so the 400 the board
// test expects for that date has to come from the service.
GameRules standInRules() {
  GameRules r;
  r.version = "test-1";
  r.day = [](std::string_view date) -> std::optional<Day> {
    if (date.size() != 10) return std::nullopt;
    return Day{std::string(date), seedOf(date), 3, 5000};
  };
  r.verify = [](std::string_view text, std::int64_t cap) -> Verification {
    VerifiedRun run;
    // Finds a line by its key and reads the number after it. The 2 skips the newline and the
    // space: for "\nscore 500", p + 5 + 2 lands on the 5. The number must be followed by a
    // non-digit inside the text, as replay() does with a newline, because atoll isn't told where
    // the view ends.
    const auto at = [&](std::string_view key) -> std::int64_t {
      const auto p = text.find(std::string("\n") + std::string(key) + " ");
      return p == std::string_view::npos ? -1 : std::atoll(text.data() + p + key.size() + 2);
    };
    const auto d = text.find("\ndaily ");
    run.date = std::string(text.substr(d + 7, 10));
    run.ground = 3;
    run.score = at("score");
    run.frames = at("frames");
    // A score of -1, written or returned by at() for an absent line, is how a test asks for a
    // failed checksum.
    if (run.score < 0) return {std::nullopt, "checksum does not match"};
    // A run exactly at the cap passes; with 5000 allowed, 5001 frames is the shortest refusal.
    if (run.frames > cap) return {std::nullopt, "longer than the day allows"};
    return {run, ""};
  };
  return r;
}

// The defaults make a run that verifies, so a test overrides just the part it wants wrong. A seed
// left out is worked out from the date. The same arguments give the same text, which the duplicate
// case relies on.
std::string replay(std::int64_t score, std::int64_t frames, std::string date = kToday,
                   std::string version = "test-1", std::string seed = "") {
  if (seed.empty()) seed = std::to_string(seedOf(date));
  return "eightgrounds-replay 1\nversion " + version + "\nplatform desktop\nseed " + seed +
         "\ndaily " + date + "\nsave none\ninput\nscore " + std::to_string(score) + "\nframes " +
         std::to_string(frames) + "\n";
}

std::string token(int n) { return "player-token-" + std::to_string(100000 + n); }

// A server on 127.0.0.1 over an SQLite file, and a client for it.
class BoardServer : public ::testing::Test {
 protected:
  // Call once, before post() or get(). Rates still at their defaults become 0, so that tests
  // sending many runs from one address aren't held back. A test's own rate is kept, unless it
  // equals the default, which can't be told apart from one left alone.
  void start(ServiceOptions opt = {}) {
    opt.today = kToday;
    opt.isolate = false;
    if (opt.tokenPerMinute == ServiceOptions{}.tokenPerMinute) opt.tokenPerMinute = 0;
    opt.ipPerMinute = opt.ipPerMinute == ServiceOptions{}.ipPerMinute ? 0 : opt.ipPerMinute;
    store_ = openSqlite((dir_.path() / "board.db").string());
    service_ = std::make_unique<Service>(*store_, standInRules(), opt);
    service_->routes(http_);
    // Bound before the thread starts, so port_ is already set when a test makes its first client.
    // The system picks a free port, which avoids clashes with other servers.
    port_ = http_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { http_.listen_after_bind(); });
  }
  // Stopping makes listen_after_bind() return, and only then can the join finish. The thread isn't
  // joinable if start() gave up before making it; one left unjoined would end the whole program
  // when destroyed.
  void TearDown() override {
    http_.stop();
    if (thread_.joinable()) thread_.join();
  }
  // The result is empty when no answer came, so check it before reading the status.
  httplib::Result post(const std::string& name, const std::string& tok, const std::string& text) {
    httplib::Client c("127.0.0.1", port_);
    return c.Post("/api/runs", json{{"name", name}, {"token", tok}, {"replay", text}}.dump(),
                  "application/json");
  }
  // A body that isn't JSON gives a discarded value here instead of an exception.
  json get(const std::string& path, int expected = 200) {
    httplib::Client c("127.0.0.1", port_);
    auto r = c.Get(path);
    EXPECT_TRUE(r);
    if (!r) return {};
    EXPECT_EQ(r->status, expected) << path << ": " << r->body;
    return json::parse(r->body, nullptr, false);
  }

  // Members are destroyed last to first: the HTTP server goes before the service behind its
  // routes, the service before the store it refers to, and the store before the directory holding
  // its file.
  eg::test::TempDir dir_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Service> service_;
  httplib::Server http_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(BoardServer, SubmissionsAnswerWithTheRightStatusAndReason) {
  ServiceOptions opt;
  // The two limits are apart so that each can be hit alone: a replay of 5000 bytes is over the
  // first but its body fits the second, while 20000 spaces exceed the body limit.
  opt.maxReplayBytes = 4096;
  opt.maxBodyBytes = 16384;
  start(opt);
  auto ok = post("Ann", token(1), replay(500, 100));
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->status, 201) << ok->body;
  const json run = json::parse(ok->body);
  EXPECT_EQ(run["score"], 500);
  EXPECT_EQ(run["rank"], 1);
  EXPECT_EQ(run["date"], kToday);

  // Each row has one thing wrong. The first repeats Ann's text under another token. The rows with
  // a bad name or token carry a run that would otherwise verify, so the refusal can't be due to
  // the replay. The six rows answered 422 are the ones counted as rejections below.
  const struct {
    std::string name, token, replay;
    int status;
    const char* reason;  // part of the error's text
  } cases[] = {
      {"Bob", token(2), replay(500, 100), 409, "already"},
      {"Bob", token(2), replay(1, 1, kToday, "test-0"), 422, "another version"},
      {"Bob", token(2), replay(1, 1, "2027-01-01"), 422, "yesterday"},
      {"Bob", token(2), replay(1, 1, kToday, "test-1", "7"), 422, "seed"},
      {"Bob", token(2), replay(-1, 1), 422, "checksum"},
      {"Bob", token(2), replay(1, 5001), 422, "longer"},
      {"Bob", token(2), "not a replay at all", 422, "not a replay"},
      {"Bob", token(2), std::string(5000, 'x'), 413, "larger"},
      {"<img src=x onerror=alert(1)>", token(2), replay(2, 1), 400, "name"},
      {"", token(2), replay(2, 1), 400, "name"},
      {"seventeen chars x", token(2), replay(2, 1), 400, "name"},
      {"Bob", "short", replay(2, 1), 400, "token"},
      {"Bob", token(2) + "'; DROP TABLE runs;--", replay(2, 1), 400, "token"},
  };
  for (const auto& c : cases) {
    auto r = post(c.name, c.token, c.replay);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << c.name << " / " << c.replay.substr(0, 60);
    const json body = json::parse(r->body, nullptr, false);
    EXPECT_NE(body.value("error", "").find(c.reason), std::string::npos) << r->body;
  }
  // Yesterday's hunt still counts; names may hold spaces, '-' and '_'.
  auto late = post("Bo b-_9", token(2), replay(7, 1, "2027-01-02"));
  ASSERT_TRUE(late);
  EXPECT_EQ(late->status, 201) << late->body;

  // Every run that did not verify is kept with its reason.
  EXPECT_EQ(store_->rejectionCount(), 6);
  // Ann's run and yesterday's; the copy of Ann's run added nothing.
  EXPECT_EQ(store_->runCount(), 2);

  httplib::Client c("127.0.0.1", port_);
  // Broken JSON, JSON that isn't an object, and a field of the wrong type.
  for (const char* body : {"{", "[]", R"({"name": 1, "token": "x", "replay": "y"})"}) {
    auto r = c.Post("/api/runs", body, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << body;
  }
  // Over the body limit: refused before it is read, still with a JSON error.
  auto big = c.Post("/api/runs", std::string(20000, ' '), "application/json");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  EXPECT_TRUE(json::parse(big->body, nullptr, false).contains("error"));
}

TEST_F(BoardServer, TheBoardRanksEachPlayersBestAndCentresOnAPlayer) {
  start();
  // score, frames per player; the best of each counts: more score, then fewer frames.
  const struct {
    int player;
    int score, frames;
  } runs[] = {{1, 100, 50}, {2, 300, 90}, {1, 200, 40}, {3, 300, 80},
              {4, 50, 10},  {1, 150, 10}, {5, 300, 80}, {2, 250, 5}};
  for (const auto& r : runs) {
    // The extra line keeps the texts distinct. P3 and P5 both send 300 in 80 frames, and without
    // it the second would be refused as a duplicate.
    auto res = post("P" + std::to_string(r.player), token(r.player),
                    replay(r.score, r.frames) + "by " + std::to_string(r.player) + "\n");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
  }
  const json b = get(std::string("/api/boards/daily/") + kToday);
  // Players are counted, not the eight runs.
  EXPECT_EQ(b["total"], 5);
  std::vector<std::string> order;
  for (const auto& e : b["entries"]) order.push_back(e["name"]);
  // P3 and P5 tie on score and frames: the earlier run ranks first.
  EXPECT_EQ(order, (std::vector<std::string>{"P3", "P5", "P2", "P1", "P4"}));
  // P1 keeps 200 although 150 came later with fewer frames: frames only decide between equal
  // scores.
  EXPECT_EQ(b["entries"][3]["score"], 200);
  EXPECT_FALSE(b["entries"][0].contains("token"));

  // P1 is fourth, so a window of two holds ranks 3 and 4.
  const json around =
      get(std::string("/api/boards/daily/") + kToday + "?limit=2&around=" + token(1));
  EXPECT_EQ(around["you"], 4);
  ASSERT_EQ(around["entries"].size(), 2u);
  EXPECT_EQ(around["entries"][0]["rank"], 3);
  EXPECT_EQ(around["entries"][1]["you"], true);
  EXPECT_TRUE(
      get(std::string("/api/boards/daily/") + kToday + "?around=" + token(9))["you"].is_null());

  // The stored replay is the one sent, byte for byte.
  httplib::Client c("127.0.0.1", port_);
  auto rep = c.Get("/api/runs/" + std::to_string(b["entries"][4]["id"].get<int>()) + "/replay");
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep->body, replay(50, 10) + "by 4\n");
  EXPECT_EQ(c.Get("/api/runs/999/replay")->status, 404);

  // Bad values are refused, not adjusted: 101 isn't cut down, and 5x isn't read as 5.
  for (const char* bad : {"?limit=0", "?limit=101", "?limit=5x", "?around=%27", "?offset=-1"})
    get(std::string("/api/boards/daily/") + kToday + bad, 400);
  get("/api/boards/daily/2027-13-01", 400);
  // A real date without runs is an empty board, not an error.
  EXPECT_EQ(get("/api/boards/daily/2026-12-01")["total"], 0);
}

TEST_F(BoardServer, APlayerOverTheRateIsRefusedWhileOthersAreServed) {
  ServiceOptions opt;
  // At two a minute a spent token takes 30 seconds to come back, so the third post, sent at once,
  // finds none.
  opt.tokenPerMinute = 2;
  opt.tokenBurst = 2;
  start(opt);
  EXPECT_EQ(post("A", token(1), replay(1, 1))->status, 201);
  EXPECT_EQ(post("A", token(1), replay(2, 1))->status, 201);
  auto over = post("A", token(1), replay(3, 1));
  ASSERT_TRUE(over);
  EXPECT_EQ(over->status, 429);
  EXPECT_TRUE(over->has_header("Retry-After"));
  // B posts from the same address as A, so this shows the limit goes by player.
  EXPECT_EQ(post("B", token(2), replay(4, 1))->status, 201);
}

TEST(RateLimiter, RefillsWithTimeUpToItsBurst) {
  RateLimiter limit(60, 2);  // one a second
  // Times are passed in, so the test needs no sleeping.
  const auto t0 = RateLimiter::Clock::now();
  EXPECT_TRUE(limit.allow("a", t0));
  EXPECT_TRUE(limit.allow("a", t0));
  EXPECT_FALSE(limit.allow("a", t0));
  EXPECT_TRUE(limit.allow("b", t0));
  // One token a second: after 900 ms there is 0.9 of one, too little; at 1900 ms there is enough.
  EXPECT_FALSE(limit.allow("a", t0 + std::chrono::milliseconds(900)));
  EXPECT_TRUE(limit.allow("a", t0 + std::chrono::milliseconds(1900)));
  // A long pause fills the bucket to its burst, not beyond.
  const auto later = t0 + std::chrono::hours(1);
  EXPECT_TRUE(limit.allow("a", later));
  EXPECT_TRUE(limit.allow("a", later));
  EXPECT_FALSE(limit.allow("a", later));
}

TEST(Store, MigrationsRunOnceAndRunsSurviveAReopen) {
  eg::test::TempDir dir;
  const std::string path = (dir.path() / "b.db").string();
  {
    auto s = openSqlite(path);
    VerifiedRun v{kToday, 3, 10, 1, 2, 30, "h"};
    // The same hash from another player still counts as a duplicate, and the first name stays. The
    // block closes the store before it is opened again.
    EXPECT_FALSE(s->addRun({"t", "N", "sha1", "text", v}).duplicate);
    EXPECT_TRUE(s->addRun({"u", "M", "sha1", "text", v}).duplicate);
  }
  auto s = openSqlite(path);
  EXPECT_EQ(s->runCount(), 1);
  EXPECT_EQ(s->board(kToday, 0, 10).entries.at(0).name, "N");
  EXPECT_THROW(openSqlite((dir.path() / "missing" / "b.db").string()), StoreError);
}

TEST(Store, RanksMatchTheBoardsOrderAsPlayersImprove) {
  // Scores across many buckets, ties on score and on frames, and players
  // beating (and failing to beat) their own best.
  eg::test::TempDir dir;
  auto s = openSqlite((dir.path() / "b.db").string());
  // A fixed start gives the same runs each time. The high bits are used because the low bits of
  // such a generator repeat quickly.
  std::uint64_t x = 12345;
  const auto next = [&](std::uint64_t n) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::int64_t>((x >> 33) % n);
  };
  for (int i = 0; i < 400; ++i) {
    const std::string player = "p" + std::to_string(next(60));
    // Scores fall on and one either side of multiples of 700, from -1 to 3501. With four frame
    // counts that makes 72 pairs, so ties among up to 60 players are common.
    const VerifiedRun v{kToday, 3, next(6) * 700 + next(3) - 1, 1, 1, next(4) * 10, "h"};
    s->addRun({player, player, "sha" + std::to_string(i), "r", v});
  }
  // The limit exceeds the 60 possible players, so one page holds the whole board.
  const Board b = s->board(kToday, 0, 100);
  ASSERT_EQ(b.total, static_cast<std::int64_t>(b.entries.size()));
  for (std::size_t i = 0; i < b.entries.size(); ++i) {
    const BoardEntry& e = b.entries[i];
    EXPECT_EQ(s->rankOf(kToday, e.tokenHash), e.rank) << e.tokenHash;
    if (i == 0) continue;
    const BoardEntry& up = b.entries[i - 1];
    EXPECT_TRUE(up.score > e.score || (up.score == e.score && up.frames <= e.frames)) << i;
  }
  EXPECT_EQ(s->rankOf(kToday, "nobody"), 0);
}

TEST(Isolation, ACrashOrARunawayReplayCostsTheChildAlone) {
  GameRules r = standInRules();
  r.verify = [](std::string_view text, std::int64_t) -> Verification {
    if (text == "crash") ::abort();
    if (text == "spin") {
      // The atomic keeps the endless loop real: the language lets a compiler assume that a loop
      // without side effects ends.
      std::atomic<std::uint64_t> n{0};
      for (;;) n.fetch_add(1, std::memory_order_relaxed);
    }
    return {VerifiedRun{kToday, 3, 42, 1, 1, 1, "h"}, ""};
  };
  EXPECT_EQ(verifyIsolated(r, "fine", 10, 1).run->score, 42);
  EXPECT_EQ(verifyIsolated(r, "crash", 10, 1).reason, "the replay could not be played");
  EXPECT_EQ(verifyIsolated(r, "spin", 10, 0.5).reason, "took too long to verify");
}

TEST(Names, FollowThePlayersRule) {
  // The third name is exactly 16 characters, the longest accepted here; 17 is refused below.
  for (const char* good : {"A", "Ann-Marie_2", "sixteen chars ok", "  "})
    EXPECT_TRUE(validName(good)) << good;
  for (const char* bad : {"", "seventeen chars x", "a<b", "caf\xc3\xa9", "tab\there", "a\nb"})
    EXPECT_FALSE(validName(bad)) << bad;
}

}  // namespace
}  // namespace eg::server
