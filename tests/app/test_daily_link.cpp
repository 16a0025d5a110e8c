// The daily cards of a window or a page against a board server on
// 127.0.0.1 (in this process, with the game's own rules): SUBMIT asks the
// name once, sends the run and shows the verified rank; BOARD shows it;
// WATCH fetches its replay. No window is needed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/daily_link.h"
#include "app/net_module.h"
#include "runtime/headless/headless_platform.h"
#include "server/rules.h"
#include "server/service.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

constexpr const char* kDay = "2027-01-05";

class DailyLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server::ServiceOptions opt;
    opt.today = kDay;
    opt.isolate = false;
    store_ = server::openSqlite((dir_.path() / "board.db").string());
    service_ = std::make_unique<server::Service>(*store_, server::gameRules(), opt);
    service_->routes(http_);
    port_ = http_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    std::filesystem::create_directory(dir_.path() / "player");
    std::ofstream(dir_.path() / "player" / "settings.ini") << "[settings]\nsound=0\n";
  }
  void TearDown() override {
    http_.stop();
    if (thread_.joinable()) thread_.join();
  }
  ServerUrl url() const {
    std::string error;
    return *parseServerUrl("http://127.0.0.1:" + std::to_string(port_), error);
  }

  test::TempDir dir_;
  std::unique_ptr<server::Store> store_;
  std::unique_ptr<server::Service> service_;
  httplib::Server http_;
  std::thread thread_;
  int port_ = 0;
};

// A tap at (x, y) in layout units, a tick down and a tick up.
void tap(FrontEnd& fe, DailyLink& link, double x, double y) {
  fe.pointer(PointerQueue::Kind::Down, x, y);
  fe.advance(kFrameSeconds);
  fe.pointer(PointerQueue::Kind::Up, x, y);
  fe.advance(kFrameSeconds);
  link.tick();
}

// Lets the client's answers arrive.
void settle(DailyNet& net, DailyLink& link) {
  net.waitIdle();
  link.tick();
}

TEST_F(DailyLinkTest, SubmitNamesOnceShowsTheRankTheBoardAndWatches) {
  HeadlessPlatform player("desktop", dir_.path() / "player");
  AdPlaceholder ads(false);
  AppOptions options;
  options.daily = options.autoplay = true;
  options.date = kDay;
  options.skill = "casual";
  options.botSeed = 3;
  FrontEnd fe(options, gameRegistry(), player, ads, nullptr, 64);
  fe.start();
  DailyNet net(url(), dir_.path() / "player" / std::string(kDailyQueueFileName));
  DailyLink link(fe, player, net);
  link.start();
  for (int i = 0; i < 200 && !(fe.daily() && fe.daily()->result()); ++i) {
    fe.advance(5 * kFrameSeconds);
    link.tick();
  }
  DailySession* s = fe.daily();
  ASSERT_TRUE(s && s->result());
  settle(net, link);

  tap(fe, link, 568, 480);  // SUBMIT: no name yet, so the name card
  ASSERT_EQ(s->phase(), DailySession::Phase::Name);
  link.type("Bad.name");
  link.enter();
  EXPECT_EQ(s->phase(), DailySession::Phase::Name);  // refused, with the rule
  EXPECT_EQ(s->nameText(), "Bad.name");
  for (int i = 0; i < 8; ++i) link.erase();
  link.type("  Reed Stalker ");
  link.enter();
  EXPECT_EQ(s->phase(), DailySession::Phase::Result);
  settle(net, link);
  const std::int64_t score = s->result()->score;
  EXPECT_NE(s->status().find("VERIFIED"), std::string::npos) << s->status();
  EXPECT_NE(s->status().find("RANK 1"), std::string::npos) << s->status();
  const DailyIdentity id = loadDailyIdentity(player);
  EXPECT_EQ(id.name, "Reed Stalker");
  EXPECT_EQ(id.token.size(), 32u);

  // A second SUBMIT asks no name again: the same run is on the board already.
  tap(fe, link, 568, 480);
  EXPECT_EQ(s->phase(), DailySession::Phase::Result);
  settle(net, link);
  EXPECT_NE(s->status().find("ON THE BOARD ALREADY"), std::string::npos) << s->status();

  tap(fe, link, 812, 480);  // BOARD
  settle(net, link);
  ASSERT_EQ(s->phase(), DailySession::Phase::Board);
  ASSERT_EQ(s->board().size(), 1u);
  const BoardLine& line = s->board()[0];
  EXPECT_EQ(line.name, "Reed Stalker");
  EXPECT_EQ(line.score, score);
  EXPECT_TRUE(line.mine);

  const Box w = DailySession::watchBox(0);  // WATCH: the run's replay comes back
  tap(fe, link, (w.left + w.right) / 2, (w.top + w.bottom) / 2);
  settle(net, link);
  const auto watched = link.takeWatch();
  ASSERT_TRUE(watched);
  EXPECT_EQ(*watched, s->replayText());
  EXPECT_FALSE(link.takeWatch());  // once
}

TEST_F(DailyLinkTest, AnAnswerTooLargeIsCutOffAndTold) {
  // A server whose board answer runs past the cap: refused, never kept whole.
  http_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(1 << 20, 'x'), "text/plain");
  });
  NetLimits limits;
  limits.maxReplayBytes = 4096;
  DailyNet net(url(), dir_.path() / "q.txt", limits);
  net.replay("/big");
  net.waitIdle();
  const auto events = net.poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, DailyNet::Event::Kind::Failed);
  EXPECT_NE(events[0].text.find("too large"), std::string::npos) << events[0].text;
}

// --daily with a server: the first briefing waits for the server's day and
// opens it (not the clock's); a server that says nothing holds it 3 s at most.
TEST_F(DailyLinkTest, TheFirstBriefingOpensTheServersDay) {
  if (todayUtc() == kDay) GTEST_SKIP() << "the clock's day is the server's";
  AdPlaceholder ads(false);
  AppOptions options;
  options.daily = true;
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "the server answers" : "no answer");
    HeadlessPlatform player("desktop", dir_.path() / "player");
    FrontEnd fe(options, gameRegistry(), player, ads);  // one frame a frame
    fe.start();
    DailyNet net(url(), dir_.path() / "player" / std::string(kDailyQueueFileName));
    DailyLink link(fe, player, net);
    link.start();
    int frames = 0;
    for (; frames < 200 && !fe.daily(); ++frames) {
      fe.advance(kFrameSeconds);
      if (answered) {  // frames at the window's pace, the answers seen
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
        link.tick();
      }
    }
    ASSERT_TRUE(fe.daily());
    EXPECT_EQ(fe.daily()->challenge().date, answered ? std::string(kDay) : todayUtc());
    if (!answered) {
      EXPECT_NEAR(frames, 3 / kFrameSeconds, 2);
    }
  }
}

// A server with workers answers 202 and a status to ask; the client asks it
// until it is final, and a run still being verified waits in the queue with
// its status, asked again on the next try rather than sent twice.
TEST(DailyNetQueueTest, FollowsTheStatusOfARunTheServerIsStillVerifying) {
  httplib::Server http;
  std::atomic<int> posts = 0, asked = 0, finalAfter = 2;
  http.Post("/api/runs", [&](const httplib::Request&, httplib::Response& res) {
    ++posts;
    res.status = 202;
    res.set_content(R"({"queued":7,"status":"/api/submissions/7"})", "application/json");
  });
  http.Get("/api/submissions/7", [&](const httplib::Request&, httplib::Response& res) {
    if (++asked < finalAfter) {
      res.status = 202;
      res.set_content(R"({"queued":7,"status":"/api/submissions/7"})", "application/json");
    } else {
      res.status = 201;
      res.set_content(R"({"score":900,"rank":2})", "application/json");
    }
  });
  const int port = http.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { http.listen_after_bind(); });
  test::TempDir dir;
  const auto file = dir.path() / "queue.txt";
  std::string error;
  const ServerUrl url = *parseServerUrl("http://127.0.0.1:" + std::to_string(port), error);
  NetLimits limits;
  limits.statusPolls = 1;
  const QueuedRun run{"2027-01-05", "Waiter", "replay text\n", {}};
  {
    DailyNet net(url, file, limits);
    net.submit(run, std::string(32, 'a'));  // 202, then 202 once more: kept
    net.waitIdle();
    auto events = net.poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, DailyNet::Event::Kind::Kept);
    EXPECT_EQ(events[0].status, 202);
    const DailyQueue q = readDailyQueue(file);
    ASSERT_EQ(q.runs.size(), 1u);
    EXPECT_EQ(q.runs[0].status, "/api/submissions/7");

    net.flush(std::string(32, 'a'));  // the status is final now
    net.waitIdle();
    events = net.poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, DailyNet::Event::Kind::Sent);
    EXPECT_EQ(events[0].rank, 2);
    EXPECT_EQ(events[0].what, "kept");
    EXPECT_TRUE(readDailyQueue(file).runs.empty());
    EXPECT_EQ(posts, 1);  // asked after, never sent twice
  }
  http.stop();
  serving.join();
}

// Quitting the game while a server holds a request open: the request is cut
// short, the game does not wait out its time limit.
TEST(DailyNetQueueTest, QuittingCutsARequestUnderWayShort) {
  httplib::Server http;
  std::mutex m;
  std::condition_variable cv;
  bool release = false, arrived = false;
  http.Get("/api/daily", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(m);
    arrived = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
    res.set_content("{}", "application/json");
  });
  const int port = http.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { http.listen_after_bind(); });
  std::string error;
  const ServerUrl url = *parseServerUrl("http://127.0.0.1:" + std::to_string(port), error);
  test::TempDir dir;
  std::chrono::steady_clock::duration took{};
  {
    auto net = std::make_unique<DailyNet>(url, dir.path() / "queue.txt");
    net->fetchDay();
    {
      std::unique_lock lock(m);
      ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return arrived; }));
    }
    const auto start = std::chrono::steady_clock::now();
    net.reset();  // the limit is 30 s to answer
    took = std::chrono::steady_clock::now() - start;
  }
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  http.stop();
  serving.join();
  EXPECT_LT(took, std::chrono::seconds(15));
}

// The network module is opened only from a file that is the game's own
// module; anything else is refused with the reason.
TEST(NetModuleTest, OpensOnlyTheGamesOwnModule) {
  test::TempDir dir;
  std::ofstream(dir.path() / "text.so") << "not a shared object\n";
  struct Case {
    std::string file;
    std::string says;
  };
  for (const Case& c : std::vector<Case>{
           {(dir.path() / "missing.so").string(), "cannot load the network module"},
           {(dir.path() / "text.so").string(), "cannot load the network module"},
           // A real shared object, but not this game's module.
           {"libc.so.6", "is not this game's network module"},
       }) {
    std::string error;
    EXPECT_EQ(netModuleAt(c.file, error), nullptr) << c.file;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.file << ": " << error;
  }
  std::string error;
  const EgNetApi* api = netModule(error);
  ASSERT_NE(api, nullptr) << error;
  EXPECT_EQ(api->version, kEgNetApiVersion);
  EXPECT_EQ(netModule(error), api);  // opened once
}

}  // namespace
}  // namespace eg
