// The daily hunt as a window or a page plays it: the menu's button, the
// briefing, the run in a world of its own and the result card, with the
// career's save left alone.
#include <gtest/gtest.h>

#include <fstream>

#include "app/daily_session.h"
#include "app/front_end.h"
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
  HeadlessGame menu("desktop", dir.path(), 3);
  menu.world.frame(FrameInput{});
  const std::size_t menuDrawn = menu.world.canvas().commands().size();
  HeadlessPlatform& player = menu.platform;
  const auto c = dailyChallenge("2027-01-05");
  ASSERT_TRUE(c);
  DailySession s(
      *c, player,
      [](const std::filesystem::path& d) {
        return std::make_unique<HeadlessPlatform>("desktop", d);
      },
      Prefs{}, menu.world, false);
  ASSERT_EQ(s.problem(), "");
  EXPECT_EQ(s.phase(), DailySession::Phase::Briefing);
  s.tick(FrameInput{});
  EXPECT_EQ(s.world().frameCount(), 0);  // the briefing holds the run
  // The briefing is drawn over the menu, and taken off it again.
  EXPECT_EQ(&s.shown(), &menu.world);
  EXPECT_GT(menu.world.canvas().commands().size(), menuDrawn);
  s.tick(tapAt(716, 460, true));  // PLAY
  s.tick(tapAt(716, 460, false));
  ASSERT_EQ(s.phase(), DailySession::Phase::Playing);
  EXPECT_EQ(menu.world.canvas().commands().size(), menuDrawn);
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

// In a window or a page: the menu's button opens the briefing over the main
// game, which stands still until the player is back.
TEST(DailyFrontEndTest, TheMenuButtonOpensTheDailyAndTheBackKeyCloses) {
  test::TempDir dir;
  HeadlessPlatform platform("desktop", dir.path());
  AdPlaceholder ads(false);
  AppOptions options;
  options.seed = 5;
  FrontEnd fe(options, gameRegistry(), platform, ads);
  fe.start();
  ASSERT_TRUE(fe.game().daily.offered);
  const Box b = Quit::kDailyButton;
  const double x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
  fe.advance(kFrameSeconds);
  fe.pointer(PointerQueue::Kind::Down, x, y);
  fe.advance(kFrameSeconds);
  fe.pointer(PointerQueue::Kind::Up, x, y);
  fe.advance(kFrameSeconds);
  ASSERT_NE(fe.daily(), nullptr);
  const std::int64_t menuFrames = 3;               // the frames run before the tap took effect
  fe.pointer(PointerQueue::Kind::Down, 716, 460);  // PLAY
  fe.advance(kFrameSeconds);
  fe.pointer(PointerQueue::Kind::Up, 716, 460);
  for (int i = 0; i < 100; ++i) fe.advance(kFrameSeconds);
  EXPECT_EQ(fe.world().room().name, "room_level1");
  fe.key(true, 8);  // the back key leaves the run
  fe.advance(kFrameSeconds);
  fe.key(false, 8);
  fe.advance(kFrameSeconds);
  ASSERT_NE(fe.daily(), nullptr);
  EXPECT_EQ(fe.daily()->phase(), DailySession::Phase::Result);
  fe.key(true, 8);  // and the result card
  fe.advance(kFrameSeconds);
  EXPECT_EQ(fe.daily(), nullptr);
  EXPECT_EQ(fe.world().room().name, "room_menu");
  EXPECT_EQ(fe.world().frameCount(), menuFrames);
  EXPECT_NE(fe.game().daily.detail.find("BEST"), std::string::npos);  // today's best on it
}

}  // namespace
}  // namespace eg
