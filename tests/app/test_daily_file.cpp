// daily.ini: the bests of the last seven days and the streak, and the same
// damaged and hostile files the save survives.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "app/daily_file.h"
#include "runtime/headless/headless_platform.h"
#include "runtime/ini.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace eg {
namespace {

namespace fs = std::filesystem;

TEST(DailyRecordTest, StreakCountsDaysInARowAndBestsKeepTheHighest) {
  struct Step {
    const char* date;
    std::int64_t score;
    int streak;  // after the run
  };
  const Step steps[] = {
      {"2027-02-27", 500, 1}, {"2027-02-28", 300, 2}, {"2027-02-28", 900, 2},  // same day again
      {"2027-03-01", 100, 3},                                                  // across a month
      {"2027-02-20", 50, 3},   // an earlier day played late leaves the streak
      {"2027-03-03", 700, 1},  // a day missed: a new streak
      {"2027-03-04", 10, 2},
  };
  DailyRecord r;
  for (const Step& s : steps) {
    r = withRun(r, s.date, s.score);
    EXPECT_EQ(r.streak, s.streak) << s.date;
  }
  EXPECT_EQ(r.bestOf("2027-02-28"), 900);
  EXPECT_EQ(r.bestOf("2027-03-03"), 700);
  EXPECT_EQ(r.bestOf("2027-03-02"), std::nullopt);
  EXPECT_EQ(r.lastDay, "2027-03-04");
  EXPECT_EQ(r.streakOn("2027-03-04"), 2);
  EXPECT_EQ(r.streakOn("2027-03-05"), 2);  // today not played yet: still standing
  EXPECT_EQ(r.streakOn("2027-03-06"), 0);  // a whole day missed
  // Seven days are kept: the oldest go.
  for (int d = 10; d < 20; ++d) r = withRun(r, "2027-03-" + std::to_string(d), d);
  EXPECT_EQ(r.bests.size(), 7u);
  EXPECT_EQ(r.bests.begin()->first, "2027-03-13");
  EXPECT_EQ(r.streak, 10);
}

class DailyFileTest : public ::testing::Test {
 protected:
  fs::path file() const { return dailyFilePath(platform); }
  void put(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path aside() const {
    fs::path p = file();
    p += ".unreadable";
    return p;
  }
  test::TempDir dir;
  HeadlessPlatform platform{"desktop", dir.path()};
};

TEST_F(DailyFileTest, ARunIsKeptAndReadBack) {
  ASSERT_TRUE(recordDailyRun(platform, "2027-01-05", 1200));
  ASSERT_TRUE(recordDailyRun(platform, "2027-01-06", 800));
  ASSERT_TRUE(recordDailyRun(platform, "2027-01-06", 300));
  const DailyRecord r = loadDailyRecord(platform);
  EXPECT_EQ(r.bestOf("2027-01-05"), 1200);
  EXPECT_EQ(r.bestOf("2027-01-06"), 800);
  EXPECT_EQ(r.streak, 2);
  EXPECT_FALSE(recordDailyRun(platform, "2027-02-30", 5));  // no such day: nothing written
  EXPECT_EQ(loadDailyRecord(platform).bests.size(), 2u);
}

// The save's damaged and unusable files, as daily.ini: each reads as what
// can be used of it, and the next run's write never destroys what it could
// not read.
TEST_F(DailyFileTest, DamagedAndUnusableFilesAreNeverWrittenOver) {
  std::string binary(4096, '\0');
  std::mt19937 gen(5);
  for (auto& c : binary) c = static_cast<char>(gen());
  const struct Case {
    const char* name;
    std::string text;
    std::size_t bestsRead;  // days read from it
    bool setAside;          // kept whole beside the new file
  } cases[] = {
      {"empty", "", 0, false},
      {"garbage", "%%%%\n=\n[[[\nno equals here\n", 0, true},
      {"binary", binary, 0, true},
      {"no section", "2027-01-01=99\ndays=4\n", 0, true},
      {"other section only", "[save1]\ngold=99\n", 0, true},
      {"oversized", "[best]\n2027-01-01=5\n" + std::string(IniFile::kMaxBytes + 10, 'x'), 0, true},
      {"bad values skipped",
       "[best]\n2027-01-01=lots\n2027-01-02=inf\n2027-13-01=4\n2027-01-03=7\n", 1, false},
      {"byte-order mark", "\xEF\xBB\xBF[best]\n2027-01-03=7\n", 1, false},
      {"streak without a day", "[streak]\ndays=40\nlast=junk\n", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(aside());
    put(c.text);
    testing::internal::CaptureStderr();
    const DailyRecord r = loadDailyRecord(platform);
    EXPECT_EQ(r.bests.size(), c.bestsRead);
    EXPECT_EQ(r.streak, 0);
    ASSERT_TRUE(recordDailyRun(platform, "2027-01-04", 321));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(loadDailyRecord(platform).bestOf("2027-01-04"), 321);
    if (c.setAside)
      EXPECT_EQ(slurp(aside()), c.text);
    else
      EXPECT_FALSE(fs::exists(aside()));
  }
}

TEST_F(DailyFileTest, AFileThatCannotBeOpenedIsSetAsideNotOverwritten) {
  const std::string old = "[best]\n2027-01-01=900\n[streak]\ndays=3\nlast=20270101\n";
  put(old);
  fs::permissions(file(), fs::perms::none);
  fs::permissions(dir.path(), fs::perms::all);
  ASSERT_TRUE(test::asUnprivileged([&] {
    testing::internal::CaptureStderr();
    const bool empty = loadDailyRecord(platform).bests.empty();
    const bool written = recordDailyRun(platform, "2027-01-02", 5);
    testing::internal::GetCapturedStderr();
    return empty && written;
  }));
  fs::permissions(aside(), fs::perms::owner_all);
  EXPECT_EQ(slurp(aside()), old);
  EXPECT_EQ(loadDailyRecord(platform).bestOf("2027-01-02"), 5);
}

// A directory in its place loses nothing: it is left where it is (the write
// refused) or kept whole aside.
TEST_F(DailyFileTest, ADirectoryInItsPlaceLosesNothing) {
  fs::create_directory(file());
  std::ofstream(file() / "inside") << "kept";
  testing::internal::CaptureStderr();
  EXPECT_TRUE(loadDailyRecord(platform).bests.empty());
  const bool written = recordDailyRun(platform, "2027-01-02", 5);
  testing::internal::GetCapturedStderr();
  const fs::path kept = written ? aside() : file();
  EXPECT_EQ(slurp(kept / "inside"), "kept");
  if (written) {
    EXPECT_EQ(loadDailyRecord(platform).bestOf("2027-01-02"), 5);
  }
}

}  // namespace
}  // namespace eg
