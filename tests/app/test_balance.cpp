// The balance report: its lists on the command line, the same figures on one
// thread as on several (the games share nothing), and a CSV and a page that
// carry them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/balance.h"

namespace eg {
namespace {

// A table of list texts goes through parseNumberList, then one small grid is played twice by
// playBalance, with one job and with four. The two results are compared through their CSV text, so
// a figure there that depended on thread order would show as a difference. The one-job result is
// then checked level by level and career by career, and drawn as the page.
TEST(BalanceTest, NumberListsReadRangesAndListsAndRefuseTheRest) {
  const struct {
    const char* text;
    std::vector<int> expected;  // empty: refused
  } cases[] = {
      {"1-8", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"3", {3}},
      {"7,2,2-3", {2, 3, 7}},
      {"8-1", {}},
      {"0-3", {}},
      {"9", {}},
      {"", {}},
      {"1,,2", {}},
      {"a-b", {}},
      {"2-", {}},
  };
  for (const auto& c : cases) {
    std::vector<int> out;
    std::string error;
    // The bounds are 1 and 8, so 0-3 and 9 are refused though they are well formed. An accepted
    // list comes back sorted and without duplicates: 7,2,2-3 gives 2, 3, 7.
    const bool ok = parseNumberList(c.text, 1, 8, out, error);
    EXPECT_EQ(ok, !c.expected.empty()) << c.text;
    if (ok) {
      EXPECT_EQ(out, c.expected) << c.text;
    } else {
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
}

TEST(BalanceTest, ThreadsChangeNothingAndTheCsvAndPageCarryEveryLevel) {
  BalanceGrid grid;
  grid.grounds = {1, 6};
  grid.levels = {1, 2};
  grid.seeds = 2;
  grid.skills = {"casual", "expert"};
  grid.careerSeeds = 1;
  grid.careerCapMinutes = 6;
  grid.jobs = 1;
  std::int64_t lastDone = -1, lastTotal = -1;
  const BalanceResult one = playBalance(grid, [&](std::int64_t done, std::int64_t total) {
    EXPECT_GE(done, lastDone);
    lastDone = done, lastTotal = total;
  });
  EXPECT_EQ(lastDone, lastTotal);
  grid.jobs = 4;
  const BalanceResult four = playBalance(grid, {});
  EXPECT_EQ(four.jobs, 4);
  const std::string csv = balanceCsv(one);
  EXPECT_EQ(csv, balanceCsv(four));

  // 2 grounds, 2 levels, 2 seeds and 2 skills make 16 levels, the count that the CSV rows and the
  // page must repeat.
  ASSERT_EQ(one.levels.size(), 2u * 2 * 2 * 2);
  int rows = 0;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("kind,skill,seed,ground,level,won,frames", 0), 0u);
  while (std::getline(lines, line)) {
    rows += line.rfind("level,", 0) == 0;
    // Twelve commas make thirteen columns, whatever kind of row it is.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 12) << line;
  }
  EXPECT_EQ(rows, 16);
  for (const BalanceLevel& l : one.levels) {
    EXPECT_TRUE(l.played);
    EXPECT_GT(l.frames, 70);
    EXPECT_GE(l.clockUsed, 0);
    EXPECT_LE(l.clockUsed, 1);
    if (l.won) {
      EXPECT_GT(l.goldEarned, 0);
    }
  }
  // 2 skills with 1 career seed each.
  ASSERT_EQ(one.careers.size(), 2u);
  for (const BalanceCareer& c : one.careers) {
    EXPECT_LE(c.minutes, grid.careerCapMinutes + 2);  // the level under way ends first
    EXPECT_GT(c.levels, 0);
  }

  const std::string html = balanceHtml(grid, one);
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(html.find("http"), std::string::npos);  // nothing fetched
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("16 levels"), std::string::npos);
  EXPECT_NE(html.find("ground 6"), std::string::npos);
}

}  // namespace
}  // namespace eg
