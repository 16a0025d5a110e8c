// The daily hunt as a window or a page plays it: the menu's button, the
// briefing, the run in a world of its own and the result card, with the
// career's save left alone.
#include <gtest/gtest.h>

#include <fstream>

#include "app/daily_session.h"
#include "app/headless_game.h"
#include "core/menu.h"
#include "runtime/headless/headless_platform.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

FrameInput tapAt(double x, double y, bool press) {
  FrameInput in;
  in.x = x, in.y = y;
  in.pressed = press;
  in.released = !press;
  in.pointerDown = press;
  return in;
}

FrameInput key(int code) {
  FrameInput in;
  in.keysPressed.push_back(code);
  return in;
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DailyMenuTest, TheButtonIsThereOnlyWhenOffered) {
  for (const bool offered : {false, true}) {
    SCOPED_TRACE(offered);
    test::TempDir dir;
    HeadlessPlatform platform("desktop", dir.path());
    Game game;
    game.daily.offered = offered;
    World world(gameRegistry(), platform, 1);
    startGame(world, game);
    const Box b = Quit::kDailyButton;
    const double x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
    world.frame(tapAt(x, y, true));
    world.frame(tapAt(x, y, false));
    world.frame(FrameInput{});
    EXPECT_EQ(game.daily.tapped, offered);
    EXPECT_EQ(world.room().name, "room_menu");  // the tap reached nothing else
    EXPECT_GE(b.bottom - b.top, 72);
  }
}

TEST(DailySessionTest, BriefingRunAndResultLeaveTheCareerAlone) {
  test::TempDir dir;
  const std::string career = "[save1]\ngold=4321\nkill=9\ndiem1=777\n";
  std::ofstream(dir.path() / "save.sav", std::ios::binary) << career;
  HeadlessPlatform player("desktop", dir.path());
  const auto c = dailyChallenge("2027-01-05");
  ASSERT_TRUE(c);
  DailySession s(
      *c, player,
      [](const std::filesystem::path& d) {
        return std::make_unique<HeadlessPlatform>("desktop", d);
      },
      Prefs{}, DrawnFrame{}, false);
  ASSERT_EQ(s.problem(), "");
  EXPECT_EQ(s.phase(), DailySession::Phase::Briefing);
  s.tick(FrameInput{});
  EXPECT_EQ(s.world().frameCount(), 0);  // the briefing holds the run
  s.tick(tapAt(716, 460, true));         // PLAY
  s.tick(tapAt(716, 460, false));
  ASSERT_EQ(s.phase(), DailySession::Phase::Playing);
  for (int i = 0; i < 200; ++i) s.tick(FrameInput{});
  EXPECT_EQ(s.world().room().name, "room_level1");  // ground 8 plays in the first field
  EXPECT_EQ(gameOf(s.world()).state.cup, c->ground);
  s.tick(key(8));  // the back key leaves the run as it leaves a level
  s.tick(FrameInput{});
  ASSERT_EQ(s.phase(), DailySession::Phase::Result);
  ASSERT_TRUE(s.result());
  EXPECT_EQ(s.record().bestOf("2027-01-05"), s.result()->score);
  EXPECT_EQ(loadDailyRecord(player).bestOf("2027-01-05"), s.result()->score);
  // The run's replay verifies to the same figures.
  const DailyVerdict v = verifyDailyReplay(s.replayText(), dailyFrameCap(*c));
  ASSERT_TRUE(v.result) << v.reason;
  EXPECT_EQ(v.result->hash, s.result()->hash);
  s.tick(key(8));
  EXPECT_TRUE(s.finished());
  EXPECT_EQ(slurp(dir.path() / "save.sav"), career);
}

}  // namespace
}  // namespace eg
