// The daily hunt: the day's challenge comes from the date alone, a daily run
// replays to the figures it was played to, and a replay whose start or day
// was changed is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/app.h"
#include "app/daily.h"
#include "app/replay.h"
#include "runtime/ini.h"
#include "screens/select.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

TEST(DailyChallengeTest, OnlyRealDatesMakeAChallenge) {
  for (const char* good : {"2027-01-03", "2028-02-29", "2000-02-29", "1970-01-01", "9999-12-31",
                           "2027-12-31", "2027-04-30"})
    EXPECT_TRUE(dailyChallenge(good).has_value()) << good;
  for (const char* bad :
       {"", "2027-1-03", "2027-01-3", "2027-02-29", "1900-02-29", "2027-13-01", "2027-00-10",
        "2027-01-00", "2027-04-31", "1969-12-31", "2027/01/03", "2027-01-03 ", " 2027-01-03",
        "2027-01-0x", "+027-01-03", "20270103", "2027-01-03\n"})
    EXPECT_FALSE(dailyChallenge(bad).has_value()) << '"' << bad << '"';
}

TEST(DailyChallengeTest, TheDateAloneMakesTheDay) {
  const auto a = dailyChallenge("2027-01-03"), b = dailyChallenge("2027-01-03");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->seed, b->seed);
  EXPECT_EQ(a->ground, b->ground);
  EXPECT_EQ(a->startSave, b->startSave);
  // Eight days in a row play all eight grounds; no two days share a seed
  // (across a month's end and a leap day too).
  std::set<int> grounds;
  std::set<std::uint64_t> seeds;
  for (const char* d : {"2028-02-25", "2028-02-26", "2028-02-27", "2028-02-28", "2028-02-29",
                        "2028-03-01", "2028-03-02", "2028-03-03"}) {
    const auto c = dailyChallenge(d);
    ASSERT_TRUE(c) << d;
    grounds.insert(c->ground);
    seeds.insert(c->seed);
  }
  EXPECT_EQ(grounds.size(), 8u);
  EXPECT_EQ(seeds.size(), 8u);
  // The next day follows on in the same cycle.
  EXPECT_EQ(dailyChallenge("2028-03-04")->ground, dailyChallenge("2028-02-25")->ground);
}

TEST(DailyChallengeTest, TheStartOpensTheGroundWithNothingEarned) {
  for (int day = 1; day <= 8; ++day) {
    const auto c = dailyChallenge("2027-03-0" + std::to_string(day));
    ASSERT_TRUE(c);
    const IniFile ini = IniFile::parse(c->startSave);
    const auto n = [&](const char* key) { return ini.number("save1", key); };
    EXPECT_EQ(n("gold"), 0.0);
    EXPECT_EQ(n("set"), 2.0);
    EXPECT_EQ(n("phao"), 2.0);
    // A fresh career's gun, power, reload and magazine: no upgrades.
    EXPECT_EQ(n("gunpower"), 100.0);
    EXPECT_EQ(n("reload_speed"), 15.0);
    EXPECT_EQ(n("ammo_max"), 6.0);
    EXPECT_EQ(n(("diem" + std::to_string(c->ground)).c_str()), 0.0);
    ASSERT_TRUE(n("diem"));
    EXPECT_TRUE(groundUnlocked(*groundButton(c->ground), *n("diem"))) << c->date;
  }
}

// Puts a valid checksum on an edited replay, as a forger would.
std::string resigned(std::string text) {
  const std::size_t end = text.rfind("\nend ") + 1;
  const std::size_t sumAt = text.find(' ', end + 4) + 1;
  return text.substr(0, sumAt) + replayChecksum(std::string_view(text).substr(0, sumAt)) + "\n";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A day's run played by the built-in player, its printed line and its replay.
struct PlayedRun {
  std::string line, replay;
};

const PlayedRun& playedRun() {
  static const PlayedRun run = [] {
    test::TempDir dir;
    AppOptions o;
    o.daily = true;
    o.date = "2027-01-05";
    o.record = (dir.path() / "run.egr").string();
    std::ostringstream out, err;
    EXPECT_EQ(runDailyAutoplay(o, out, err), 0) << err.str();
    std::ifstream f(o.record);
    std::stringstream text;
    text << f.rdbuf();
    return PlayedRun{out.str(), text.str()};
  }();
  return run;
}

TEST(DailyVerifyTest, ARunReplaysToTheFiguresItWasPlayedTo) {
  const PlayedRun& run = playedRun();
  const auto c = dailyChallenge("2027-01-05");
  const DailyVerdict v = verifyDailyReplay(run.replay, dailyFrameCap(*c));
  ASSERT_TRUE(v.result) << v.reason;
  EXPECT_EQ(dailyJson(*v.result) + "\n", run.line);
  EXPECT_EQ(v.result->ground, c->ground);
  EXPECT_GT(v.result->score, 0);
  EXPECT_GT(v.result->kills, 0);
  EXPECT_NE(run.replay.find("\ndaily 2027-01-05\n"), std::string::npos);
}

TEST(DailyVerifyTest, AnEditedRunIsRefusedWithItsReason) {
  const std::string& text = playedRun().replay;
  const auto c = dailyChallenge("2027-01-05");
  const auto other = dailyChallenge("2027-01-06");
  const std::string seedLine = "seed " + std::to_string(c->seed);
  struct Case {
    const char* what;
    std::string text;
    std::int64_t cap;
    std::string reason;  // a part of the reason given
  };
  const std::int64_t cap = dailyFrameCap(*c);
  const Case cases[] = {
      {"gold in the start", resigned(replaced(text, "> gold=0", "> gold=90000")), cap,
       "start save is not the daily start"},
      {"a strike more", resigned(replaced(text, "> set=2", "> set=3")), cap,
       "start save is not the daily start"},
      {"another day's seed",
       resigned(replaced(text, seedLine, "seed " + std::to_string(other->seed))), cap,
       "seed is not the seed of 2027-01-05"},
      {"another day named", resigned(replaced(text, "daily 2027-01-05", "daily 2027-01-06")), cap,
       "seed is not the seed of 2027-01-06"},
      {"an impossible day", resigned(replaced(text, "daily 2027-01-05", "daily 2027-02-30")), cap,
       "is not a date"},
      {"no daily mark", resigned(replaced(text, "daily 2027-01-05\n", "")), cap, "not a daily run"},
      {"edited without a new checksum", replaced(text, "> set=2", "> set=3"), cap,
       "checksum does not match"},
      {"longer than the day", text, 100, "longer than the day allows"},
      {"billions of frames claimed",
       resigned(text.substr(0, text.rfind("\nend ") + 1) + "end 999999999999 0\n"), cap,
       "longer than the day allows"},
      {"cut short", text.substr(0, text.rfind('\n', text.size() / 2) + 1), cap, "cut short"},
  };
  for (const Case& k : cases) {
    const DailyVerdict v = verifyDailyReplay(k.text, k.cap);
    EXPECT_FALSE(v.result) << k.what;
    EXPECT_NE(v.reason.find(k.reason), std::string::npos) << k.what << ": " << v.reason;
  }
}

TEST(DailyVerifyTest, AnEditedInputScoresWhatItPlays) {
  // The score is what the simulation makes of the input: a run with its
  // first shots taken out scores differently, whatever it was meant to.
  const std::string& text = playedRun().replay;
  const std::size_t input = text.find("input\n") + 6;
  std::string edited = text;
  const std::size_t firstTap = edited.find(" p ", input);
  ASSERT_NE(firstTap, std::string::npos);
  edited.replace(firstTap, 3, " ! ");
  const auto c = dailyChallenge("2027-01-05");
  const DailyVerdict original = verifyDailyReplay(text, dailyFrameCap(*c));
  const DailyVerdict v = verifyDailyReplay(resigned(edited), dailyFrameCap(*c));
  ASSERT_TRUE(v.result && original.result) << v.reason;
  EXPECT_NE(v.result->hash, original.result->hash);
}

}  // namespace
}  // namespace eg
