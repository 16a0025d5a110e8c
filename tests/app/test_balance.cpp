// The balance report: its lists on the command line, the same figures on one
// thread as on several (the games share nothing), and a CSV and a page that
// carry them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/app.h"
#include "app/balance.h"
#include "app/balance_tune.h"
#include "app/replay.h"
#include "level/grounds.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

// Each text is read against the bounds 1 to 8. Lists come back sorted with repeats merged, so
// "7,2,2-3" gives 2, 3, 7. A number outside the bounds refuses the whole text instead of being
// clipped, as "0-3" and "9" show.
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
    const bool ok = parseNumberList(c.text, 1, 8, out, error);
    // An empty expected list stands for a refusal, so success must match a non-empty one. On
    // refusal the contents of out are not checked, only that a message was given.
    EXPECT_EQ(ok, !c.expected.empty()) << c.text;
    if (ok) {
      EXPECT_EQ(out, c.expected) << c.text;
    } else {
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
}

// Splits at every comma and knows no quoting, so a comma inside a cell would make its row longer
// than the head. Empty cells are kept: "a,,b," gives "a", "", "b", "".
std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::size_t pos = 0;
    for (std::size_t comma; (comma = line.find(',', pos)) != std::string::npos; pos = comma + 1)
      cells.push_back(line.substr(pos, comma - pos));
    // The rest after the last comma is a cell too. When the line ends in a comma, pos equals its
    // length and substr gives an empty string.
    cells.push_back(line.substr(pos));
    rows.push_back(std::move(cells));
  }
  return rows;
}

// The column of that name in the CSV's first row.
std::size_t column(const std::vector<std::vector<std::string>>& rows, const std::string& name) {
  const auto& head = rows.front();
  const auto it = std::find(head.begin(), head.end(), name);
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void. A
  // missing name is recorded as a failure and the head's size is returned.
  EXPECT_NE(it, head.end()) << name;
  return static_cast<std::size_t>(it - head.begin());
}

// A small grid: one ground's first levels, one player, no careers.
BalanceGrid smallGrid(int ground, std::vector<int> levels, const char* skill) {
  // Fields not set here keep the defaults of BalanceGrid. The tests below count on those adding no
  // campaign modes and just one store setting, so that three levels with two seeds make six rows.
  BalanceGrid grid;
  grid.grounds = {ground};
  grid.levels = std::move(levels);
  grid.seeds = 2;
  grid.skills = {skill};
  grid.careerSeeds = 0;
  return grid;
}

// The bounds are those of the 95% interval, z = 1.96. For 20 wins of 20 the lower bound is 1 / (1
// + 1.96² / 20) = 0.8389, and the upper one stays at 1.
TEST(BalanceTest, WilsonIntervalsMatchTheirTextbookValues) {
  const struct {
    int wins, n;
    double lo, hi;
  } cases[] = {{10, 20, 0.2993, 0.7007}, {20, 20, 0.8389, 1}, {0, 5, 0, 0.4345}, {1, 1, 0.2065, 1}};
  for (const auto& c : cases) {
    const WinRate w = wilson(c.wins, c.n);
    // The rate is the plain share of wins, not the middle of the interval: 20 of 20 gives 1
    // although the interval is centred lower.
    EXPECT_DOUBLE_EQ(w.rate, static_cast<double>(c.wins) / c.n);
    EXPECT_NEAR(w.lo, c.lo, 1e-4) << c.wins << "/" << c.n;
    EXPECT_NEAR(w.hi, c.hi, 1e-4) << c.wins << "/" << c.n;
  }
  // With no games there is no rate, and NaN keeps that apart from a true rate of 0.
  EXPECT_TRUE(std::isnan(wilson(0, 0).rate));
}

TEST(BalanceTest, OneAndSeveralThreadsGiveTheSameCsvAndThePageCarriesEveryLevel) {
  // Most settings have two values, so that a mix-up between them shows. modeLevels differs from
  // levels on purpose: level 3 can only come from a campaign and level 2 only from a ground.
  BalanceGrid grid;
  grid.grounds = {1, 6};
  grid.modes = {2, 4};
  grid.levels = {1, 2};
  grid.modeLevels = {1, 3};
  grid.seeds = 2;
  grid.skills = {"casual", "expert"};
  grid.stores = {false, true};
  grid.careerSeeds = 1;
  grid.careerCapMinutes = 6;
  grid.jobs = 1;
  std::int64_t lastDone = -1, lastTotal = -1;
  // Progress may repeat a figure but never go back, and the last call must report everything done.
  // Starting at -1 lets a first call with 0 pass.
  const BalanceResult one = playBalance(grid, [&](std::int64_t done, std::int64_t total) {
    EXPECT_GE(done, lastDone);
    lastDone = done, lastTotal = total;
  });
  EXPECT_EQ(lastDone, lastTotal);
  // Only the number of threads changes between the two runs, so any difference in the CSV comes
  // from the threading. Comparing the whole text also requires the row order not to depend on
  // which game finishes first.
  grid.jobs = 4;
  const BalanceResult four = playBalance(grid, {});
  EXPECT_EQ(four.jobs, 4);
  const std::string csv = balanceCsv(one);
  EXPECT_EQ(csv, balanceCsv(four));

  // grounds and modes x levels x seeds x skills x store settings
  ASSERT_EQ(one.levels.size(), 4u * 2 * 2 * 2 * 2);
  const auto rows = csvRows(csv);
  const std::size_t kind = column(rows, "kind"), mode = column(rows, "mode"),
                    level = column(rows, "level"), status = column(rows, "status"),
                    lives = column(rows, "lives_left"), boss = column(rows, "boss_taken"),
                    shots = column(rows, "shots"), hits = column(rows, "hits");
  std::map<std::string, int> kinds;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& row = rows[i];
    // ASSERT, because the cells below are read by the head's column numbers and a short row would
    // be read past its end.
    ASSERT_EQ(row.size(), rows[0].size()) << i;
    ++kinds[row[kind]];
    // Career rows are only counted. The checks below, stoi among them, are meant for rows of
    // single levels.
    if (row[kind] != "level" && row[kind] != "mode") continue;
    EXPECT_EQ(row[status] == "won" || row[status] == "lost", true) << i;
    EXPECT_LE(std::stoi(row[hits]), std::stoi(row[shots])) << i;
    // a campaign reports its own level and its own figures
    if (row[kind] == "mode") {
      EXPECT_TRUE(row[level] == "1" || row[level] == "3") << i;
      // Both sides are booleans: the lives cell is filled exactly when the mode is 2, and the boss
      // cell below exactly when it is 4.
      EXPECT_EQ(row[lives].empty(), row[mode] != "2") << i;
      EXPECT_EQ(row[boss].empty(), row[mode] != "4") << i;
    }
  }
  // The 64 played levels split evenly: 2 grounds or 2 modes, times 2 levels, 2 seeds, 2 skills and
  // 2 store settings, are 32 each.
  EXPECT_EQ(kinds["level"], 32);
  EXPECT_EQ(kinds["mode"], 32);
  EXPECT_EQ(kinds["career_end"], 2);
  for (const BalanceLevel& l : one.levels) {
    EXPECT_TRUE(l.played());
    EXPECT_GT(l.frames, 70);
    EXPECT_GE(l.clockUsed, 0);
    EXPECT_LE(l.clockUsed, 1);
    // Mode 0 marks a ground's level. Gold is only required of those that were won, so a loss or a
    // campaign may earn none.
    if (l.won && l.mode == 0) {
      EXPECT_GT(l.goldEarned, 0);
    }
  }
  ASSERT_EQ(one.careers.size(), 2u);
  for (const BalanceCareer& c : one.careers) {
    EXPECT_LE(c.minutes, grid.careerCapMinutes + 2);  // the level under way ends first
    EXPECT_GT(c.levels, 0);
  }

  const std::string html = balanceHtml(grid, one);
  // rfind with position 0 only looks at the start of the text, so this means "begins with".
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(html.find("http"), std::string::npos);  // nothing fetched
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("64 of 64 levels"), std::string::npos);
  EXPECT_NE(html.find("Stalls: none"), std::string::npos);
  for (const char* part : {"ground 6", "Campaign: defend", "Campaign: duel", "expert, no store",
                           "casual, store", "lives left", "boss health taken", "n=2"})
    EXPECT_NE(html.find(part), std::string::npos) << part;

  const std::string doc = balanceDoc(grid, one, "eightgrounds --balance --seeds 2");
  for (const char* part : {"\n    eightgrounds --balance --seeds 2\n", "64 of 64 levels played",
                           "| 6 |", "### Campaign: duel", "| expert, store |"})
    EXPECT_NE(doc.find(part), std::string::npos) << part;
}

// The committed doc is the report's own output: it names the run that made
// it, and its table of the players is what the profiles give today.
TEST(BalanceTest, TheCommittedDocIsTheReportsOwnAndItsProfilesAreCurrent) {
  // The path is built from the source directory given at compile time, so the working directory
  // does not matter. A file that cannot be opened reads as empty text and fails the comparison
  // below.
  std::ifstream in(std::string(EG_SOURCE_DIR) + "/docs/balance.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string committed = text.str();
  // No game is played here: the players' section comes out of an empty result, so it can be
  // compared without a balance run.
  const std::string fresh = balanceDoc(BalanceGrid{}, BalanceResult{}, "x");
  const auto players = [](const std::string& d) {
    const auto a = d.find("## The players"), b = d.find("## Today's figures");
    return a == std::string::npos || b == std::string::npos ? std::string() : d.substr(a, b - a);
  };
  // The lambda returns an empty string when a heading is missing. Without this check, two texts
  // that both lack it would compare equal.
  ASSERT_FALSE(players(fresh).empty());
  EXPECT_EQ(players(committed), players(fresh))
      << "docs/balance.md is stale: write it again with the command on its first lines";
  EXPECT_EQ(committed.rfind(fresh.substr(0, fresh.find('\n')), 0), 0u);
  EXPECT_NE(committed.find("\n    eightgrounds --balance "), std::string::npos);
}

// A level that never ends stops its game: it is reported as a stall and the
// game's later levels as unplayed, in the CSV and on the page.
TEST(BalanceTest, AStallIsReportedNotDropped) {
  BalanceGrid grid = smallGrid(1, {1, 2, 3}, "average");
  grid.levelFrameCap = 300;  // shorter than any level
  const BalanceResult r = playBalance(grid, {});
  ASSERT_EQ(r.levels.size(), 6u);
  const auto rows = csvRows(balanceCsv(r));
  // Six levels and the head row. Each of the two seeds stalls at level 1 and leaves levels 2 and 3
  // unplayed, hence 2 stalls and 4 unplayed on the page.
  ASSERT_EQ(rows.size(), 7u);
  const std::size_t status = column(rows, "status"), level = column(rows, "level");
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_EQ(rows[i][status], rows[i][level] == "1" ? "stall" : "unplayed") << i;
  const std::string html = balanceHtml(grid, r);
  EXPECT_NE(html.find("0 of 6 levels"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"stall\">2 stalls</span>"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"stall\">2 stalls, 4 unplayed</span>"), std::string::npos);
}

// A row of the report played again by the autoplay from its seeds gives the
// same figures.
TEST(BalanceTest, ACsvRowReplaysToTheSameFigures) {
  const BalanceGrid grid = smallGrid(3, {1, 2, 3}, "expert");
  const auto rows = csvRows(balanceCsv(playBalance(grid, {})));
  const auto& row = rows.back();  // seed 2, level 3
  // Looks a cell up by its column name, so the test does not depend on the order of the columns.
  const auto at = [&](const char* name) { return row[column(rows, name)]; };
  ASSERT_EQ(at("level"), "3");
  AppOptions o;
  o.headless = o.autoplay = true;
  o.ground = 3;
  o.skill = "expert";
  // All three levels are played although only the last is compared, since level 3 starts from what
  // the earlier ones left, such as the gold.
  o.levelsText = "1-3";
  o.seed = std::stoull(at("game_seed"));
  o.botSeed = std::stoull(at("bot_seed"));
  std::ostringstream out, err;
  ASSERT_EQ(runAutoplay(o, out, err), 0) << err.str();
  std::istringstream lines(out.str());
  std::string line;
  // Autoplay writes one JSON line per level, and each read overwrites the last, so the third line,
  // level 3, remains.
  for (int i = 0; i < 3; ++i) std::getline(lines, line);
  const auto j = nlohmann::json::parse(line);
  EXPECT_EQ(j["level"], 3);
  EXPECT_EQ(j["won"].get<bool>() ? "won" : "lost", at("status"));
  for (const char* name : {"frames", "kills", "shots", "hits", "strikes", "reloads", "gun_changes",
                           "gold_spent", "first_kill_frames"})
    EXPECT_EQ(std::to_string(j[name].get<std::int64_t>()), at(name)) << name;
  // The same figure has two names: gold in the JSON is gold_after in the CSV.
  EXPECT_EQ(std::to_string(j["gold"].get<std::int64_t>()), at("gold_after"));
}

}  // namespace
}  // namespace eg

namespace eg {
namespace {

TEST(BalanceTuneTest, TuningFilesReadTheirNumbersAndNameTheLineOfAMistake) {
  Tuning t;
  std::string error;
  ASSERT_TRUE(
      parseTuning("# a comment\n[ground 8]\nclock = 45\nextra_kills=3\nunlock = 10\n"
                  "spawners = spawn_tree spawn01\n[store]\nammo_up = 70 # dearer\n"
                  "magazine_limit = 20\n[kills]\nreward = 50\n",
                  "t.tune", t, error))
      << error;
  // Ground 8 of the file is index 7 here. Names can differ as well: extra_kills fills
  // requireExtra, and ammo_up is stored under the price key ammo_max.
  EXPECT_EQ(t.grounds[7].clock, 45);
  EXPECT_EQ(t.grounds[7].requireExtra, 3);
  EXPECT_EQ(t.grounds[7].unlock, 10);
  EXPECT_EQ(t.grounds[7].spawners, (std::vector<std::string>{"spawn_tree", "spawn01"}));
  // A setting the file does not mention stays unset, which is different from being 0.
  EXPECT_FALSE(t.grounds[0].clock);
  EXPECT_EQ(t.prices.at("ammo_max"), 70);
  EXPECT_EQ(t.magazineLimit, 20);
  EXPECT_EQ(t.killReward, 50);

  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"clock = 4\n", "line 1: 'clock' comes before any section"},
      {"[ground 9]\n", "line 1: 'ground 9' is not a section"},
      {"[ground 1]\nclock = 0\n", "line 2: 'clock' is not a ground's setting"},
      {"[ground 1]\nclock = fast\n", "line 2: 'fast' is not a number"},
      {"[ground 1]\nclock = -3\n", "line 2: '-3' is not a number"},
      {"[ground 1]\nspawners = spawn_dragon\n", "'spawn_dragon' is not a spawner"},
      {"[store]\nrocket = 5\n", "'rocket' is not a store setting"},
      {"[kills]\nreward\n", "line 2: a setting is written key = value"},
      {"[store\n", "line 1: a section is written [name]"},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(parseTuning(b.text, "t.tune", t, error)) << b.text;
    // The expected text is only a part of the message, so some cases leave out the line number.
    // Zero and minus three are refused for different reasons: 0 reads as a number but is no valid
    // clock, while -3 is not read as a number.
    EXPECT_NE(error.find(b.error), std::string::npos) << b.text << " -> " << error;
  }
}

// A tuned run plays the tuned numbers, marks its page and its replays, and
// leaves the game's own numbers in place after it; a game refuses the replay.
TEST(BalanceTuneTest, ATunedRunPlaysItsNumbersAndItsReplaysAreRefused) {
  BalanceGrid grid = smallGrid(1, {1, 2}, "average");
  // Played before the tuning is installed. That these levels are all won shows that the losses
  // below come from the tuned numbers.
  const BalanceResult plain = playBalance(grid, {});
  Tuning t;
  std::string error;
  ASSERT_TRUE(parseTuning("[ground 1]\nclock = 3\n[kills]\nreward = 0\n", "short.tune", t, error));
  // The tuning is shared state that groundInfo reads from here on, while standardGroundInfo keeps
  // giving the game's own 90 seconds.
  installTuning(t);
  EXPECT_EQ(groundInfo(1)->clock, 3);
  EXPECT_EQ(standardGroundInfo(1)->clock, 90);
  test::TempDir dir;
  grid.recordDir = dir.path();
  grid.tuned = "short.tune";
  const BalanceResult tuned = playBalance(grid, {});
  // Must come before the test ends, or later tests in the same process would play the tuned
  // numbers. The page and the replays are checked after it, so their marks cannot depend on the
  // tuning still being installed.
  installTuning(std::nullopt);
  EXPECT_EQ(groundInfo(1)->clock, 90);

  for (const BalanceLevel& l : plain.levels) EXPECT_TRUE(l.won);
  ASSERT_EQ(tuned.levels.size(), 4u);
  for (const BalanceLevel& l : tuned.levels) {
    EXPECT_FALSE(l.won);               // three seconds are not enough
    EXPECT_LE(l.goldEarned, l.kills);  // what a kill pays is gone; its coin's 1 gold stays
  }
  EXPECT_NE(balanceHtml(grid, tuned).find("Tuned run: the numbers of short.tune"),
            std::string::npos);
  int replays = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++replays;
    Replay replay;
    EXPECT_FALSE(loadReplay(entry.path(), replay, error));
    EXPECT_NE(error.find("tuned numbers (short.tune)"), std::string::npos) << error;
  }
  // One replay per game, not per level: two seeds, each playing both levels. The count also shows
  // that the loop above had files to check.
  EXPECT_EQ(replays, 2);
}

}  // namespace
}  // namespace eg
