// The board client's parts without the network: the name rule, the server
// addresses taken, the token kept in settings.ini and the queue file.
#include <gtest/gtest.h>

#include <fstream>

#include "app/daily_client.h"
#include "core/prefs.h"
#include "runtime/headless/headless_platform.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

namespace fs = std::filesystem;

// Runs the client's helpers against tables of inputs and against real files in temporary
// directories, with no server started. The name and address tables pair each input with the
// verdict expected. The token test opens two platforms in turn on one directory, so whatever the
// second sees must have come through the disk. The queue tests build entries with run(), write
// them and read them back; the damaged ones start from raw bytes and hand the queue that was read
// on to the write.
TEST(DailyClientTest, NameRule) {
  // The name is a std::string, not a pointer, so the row with a zero byte inside keeps all 5
  // characters; a C string would end at "nul".
  struct Case {
    std::string name;
    bool ok;
  };
  const Case cases[] = {
      {"A", true},
      {"Sixteen_chars-ok", true},
      {"with spaces 2", true},
      {"", false},
      {"   ", false},                // blanks only
      {"seventeen chars!!", false},  // too long (and '!')
      {"seventeen_chars_x", false},  // 17 characters
      {"dot.name", false},
      {"tab\there", false},
      {"<img src=x>", false},
      {"caf\xc3\xa9", false},  // a letter outside ASCII
      {std::string("nul\0x", 5), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(playerNameProblem(c.name).empty(), c.ok) << '"' << c.name << '"';
}

TEST(DailyClientTest, OnlyHttpAndHttpsAddressesAreServers) {
  // The expected origin carries the port even where the address leaves it out: 443 for https, 80
  // for http. A final slash is dropped from the path, so "/daily/" gives "/daily" and "/" gives
  // "".
  struct Case {
    const char* text;
    const char* origin;  // nullptr: refused
    const char* path = "";
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"https://boards.example.org/", "https://boards.example.org:443"},
      {"http://host/daily/", "http://host:80", "/daily"},
      {"ftp://host/", nullptr},
      {"file:///etc/passwd", nullptr},
      {"HTTP://host", nullptr},
      {"host:8080", nullptr},
      {"http://", nullptr},
      {"http://host:0", nullptr},
      {"http://host:65536", nullptr},
      {"http://user@host", nullptr},
      {"http://host/?q=1", nullptr},
      {"http://ho st", nullptr},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto u = parseServerUrl(c.text, error);
    if (!c.origin) {
      EXPECT_FALSE(u) << c.text;
      EXPECT_FALSE(error.empty()) << c.text;
      // A refused address holds no value, so the checks below must not dereference it.
      continue;
    }
    ASSERT_TRUE(u) << c.text << ": " << error;
    EXPECT_EQ(u->origin, c.origin);
    EXPECT_EQ(u->path, c.path);
  }
}

TEST(DailyClientTest, TokenIsMadeOnceAndKeptBesideTheSettings) {
  TempDir dir;
  { std::ofstream(dir.path() / "settings.ini") << "[settings]\nsound=0\n"; }
  HeadlessPlatform first("desktop", dir.path());
  // Loading alone makes no token; dailyToken() does, on first use.
  EXPECT_TRUE(loadDailyIdentity(first).token.empty());
  const std::string token = dailyToken(first);
  ASSERT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Another start of the game reads the same token; the settings stay.
  HeadlessPlatform again("desktop", dir.path());
  EXPECT_EQ(dailyToken(again), token);
  // sound=0 was in the file before the token was added, so reading it back as off shows that
  // adding the token kept it.
  EXPECT_FALSE(loadPrefs(again).sound);
  // The settings written again keep it too.
  savePrefs(loadPrefs(again), again);
  EXPECT_EQ(loadDailyIdentity(again).token, token);
  EXPECT_NE(makeDailyToken(), token);  // the next made is another
}

QueuedRun run(std::string date, std::string replay) {
  return {std::move(date), "Hunter", std::move(replay), {}};
}

TEST(DailyClientTest, QueueFileRoundTripsAndKeepsSevenDays) {
  TempDir dir;
  const fs::path file = dir.path() / kDailyQueueFileName;
  DailyQueue q;
  // The replays end in one newline, hold two lines, or have no newline at all, so the round trip
  // also covers line ends.
  q.runs = {run("2027-01-01", "old\n"), run("2027-01-02", "a\nb\n"), run("2027-01-08", "new")};
  // This run moves to index 0 once the oldest is dropped, and takes its status through the file.
  q.runs[1].status = "/api/submissions/12";
  keepRecentRuns(q.runs);  // 2027-01-01 is the eighth day back from 2027-01-08
  ASSERT_EQ(q.runs.size(), 2u);
  std::string error;
  ASSERT_TRUE(writeDailyQueue(file, q, error)) << error;
  const DailyQueue back = readDailyQueue(file);
  EXPECT_FALSE(back.damaged) << back.problem;
  EXPECT_EQ(back.runs, q.runs);

  std::vector<QueuedRun> many;
  // Each replay is its own index, 0 to 11; keeping ten drops 0 and 1, which leaves "2" in front.
  for (int i = 0; i < 12; ++i) many.push_back(run("2027-01-08", std::to_string(i)));
  keepRecentRuns(many);
  ASSERT_EQ(many.size(), 10u);  // the ten latest of the day
  EXPECT_EQ(many.front().replay, "2");
}

TEST(DailyClientTest, DamagedQueueIsSetAsideNeverWrittenOver) {
  const std::string good = serialiseDailyQueue({run("2027-01-02", "text")});
  const std::string cases[] = {
      "garbage",
      good.substr(0, good.size() - 3),                 // cut short
      "eightgrounds daily queue 1\nrun 2027-02-30\n",  // not a day
      "eightgrounds daily queue 1\nrun 2027-01-02\nname a.b\nreplay 1\nx\n",
      "eightgrounds daily queue 1\nrun 2027-01-02\nname a\nreplay 99999999\nx\n",
      "eightgrounds daily queue 1\nrun 2027-01-02\nname a\nstatus /etc/x\nreplay 1\nx\n",
      "eightgrounds daily queue 1\nrun 2027-01-02\nreplay 1\nx\n",  // no name
  };
  for (const std::string& bytes : cases) {
    TempDir dir;
    const fs::path file = dir.path() / kDailyQueueFileName;
    // Binary mode keeps the bytes exact for the comparison below, and the temporary stream closes
    // at the end of the statement, before the file is read.
    std::ofstream(file, std::ios::binary) << bytes;
    DailyQueue q = readDailyQueue(file);
    EXPECT_TRUE(q.damaged) << bytes;
    EXPECT_TRUE(q.runs.empty());
    // The run joins the queue that was read, not a fresh one, so the damaged mark reaches the
    // write.
    q.runs.push_back(run("2027-01-03", "kept"));
    std::string error;
    ASSERT_TRUE(writeDailyQueue(file, q, error)) << error;
    EXPECT_EQ(readDailyQueue(file).runs.size(), 1u);
    int aside = 0;
    // Only the start of the name is matched, so a suffix after it still counts.
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind("daily_queue.txt.unreadable", 0) == 0) {
        std::ifstream in(e.path(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
        ++aside;
      }
    EXPECT_EQ(aside, 1) << bytes;
  }
}

}  // namespace
}  // namespace eg
