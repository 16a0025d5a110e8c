// The front end both windows share: the fixed step and its catch-up limit,
// the pause card and the advert card holding the game and swallowing the
// input that closes them, the flight recorder whose report is the same game,
// and watching a replay at a speed.
#include <gtest/gtest.h>

#include "app/front_end.h"
#include "app/state_hash.h"
#include "runtime/headless/headless_platform.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

constexpr int kReload = 16;  // a game key

struct Fixture {
  explicit Fixture(const Replay* replay = nullptr, int speed = 1)
      : platform("desktop", dir.path()), ads(true) {
    options.seed = 11;
    options.speed = speed;
    fe.emplace(options, gameRegistry(), platform, ads, replay);
    fe->start();
  }
  // One 30th of a second.
  int step() { return fe->advance(kFrameSeconds); }

  test::TempDir dir;
  AppOptions options;
  HeadlessPlatform platform;
  AdPlaceholder ads;
  std::optional<FrontEnd> fe;
};

Replay parsed(const std::string& text) {
  Replay r;
  std::string error;
  EXPECT_TRUE(parseReplay(text, r, error)) << error;
  return r;
}

TEST(FrontEndTest, FixedStepCatchesUpFiveFramesAtMostAndNeverWhilePaused) {
  Fixture f;
  EXPECT_EQ(f.fe->advance(kFrameSeconds / 2), 0);
  EXPECT_NEAR(f.fe->betweenFrames(), 0.5, 1e-9);
  EXPECT_EQ(f.fe->advance(kFrameSeconds / 2), 1);
  EXPECT_EQ(f.fe->advance(10.0), 5);  // a long stall is not made up for
  EXPECT_EQ(f.fe->world().frameCount(), 6);

  // Away: nothing runs. Back: the pause card holds the game until a tap.
  EXPECT_TRUE(f.fe->setAway(true));
  EXPECT_FALSE(f.fe->setAway(true));
  EXPECT_EQ(f.fe->advance(1.0), 0);
  f.fe->setAway(false);
  EXPECT_TRUE(f.fe->pauseCardShowing());
  EXPECT_EQ(f.fe->advance(1.0), 0);
  f.fe->pointer(PointerQueue::Kind::Down, 500, 300);
  f.fe->pointer(PointerQueue::Kind::Up, 500, 300);
  EXPECT_FALSE(f.fe->pauseCardShowing());
  // The time behind the card is not made up for either.
  EXPECT_EQ(f.fe->advance(1.0), 0);
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.fe->world().frameCount(), 7);
}

TEST(FrontEndTest, TheBugReportIsTheGameAsPlayedWithoutWhatTheCardsTook) {
  Fixture f;
  for (int i = 0; i < 20; ++i) f.step();
  f.fe->pointer(PointerQueue::Kind::Down, 400, 300);
  f.step();
  f.fe->pointer(PointerQueue::Kind::Move, 410.06, 305);
  f.step();
  f.fe->pointer(PointerQueue::Kind::Up, 410.06, 305);
  f.step();
  // A key that closes the pause card, and its release, never reach the game.
  f.fe->setAway(true);
  f.fe->setAway(false);
  f.fe->key(true, kReload);
  EXPECT_FALSE(f.fe->pauseCardShowing());
  f.step();
  f.fe->key(false, kReload);
  f.step();
  // Nor do a key and a tap on the advert card, which holds the game while up.
  f.ads.interstitialLoad();
  f.ads.interstitialShow();
  ASSERT_TRUE(f.ads.cardShowing());
  const std::int64_t before = f.fe->world().frameCount();
  f.fe->key(true, kReload);
  EXPECT_EQ(f.step(), 0);
  f.fe->key(false, kReload);
  f.fe->pointer(PointerQueue::Kind::Down, 568, 320);
  f.fe->pointer(PointerQueue::Kind::Up, 568, 320);
  EXPECT_FALSE(f.ads.cardShowing());
  EXPECT_EQ(f.fe->world().frameCount(), before);
  for (int i = 0; i < 10; ++i) f.step();

  const std::optional<std::string> report = f.fe->bugReport();
  ASSERT_TRUE(report);
  const Replay r = parsed(*report);
  EXPECT_EQ(static_cast<std::int64_t>(r.frames.size()), f.fe->world().frameCount());
  int taps = 0;
  for (const FrameInput& in : r.frames) {
    taps += in.pressed;
    EXPECT_TRUE(in.keysPressed.empty() && in.keysReleased.empty());
    // Pointer positions are kept on the grid a replay prints exactly.
    EXPECT_EQ(in.x * 8, static_cast<double>(static_cast<long>(in.x * 8)));
  }
  EXPECT_EQ(taps, 1);
  // Played again headless from its start, it is the same game.
  test::TempDir dir;
  writeSaveFile(dir.path(), r.header.save);
  HeadlessPlatform platform(r.header.platform, dir.path());
  World world(gameRegistry(), platform, r.header.seed);
  Game game;
  game.startSeed = r.header.seed;
  startGame(world, game);
  for (const FrameInput& in : r.frames) world.frame(in);
  EXPECT_EQ(stateHashText(world), stateHashText(f.fe->world()));
}

TEST(FrontEndTest, AReplayIsWatchedAtItsSpeedAndSpacePausesIt) {
  Fixture live;
  live.fe->pointer(PointerQueue::Kind::Down, 568, 388);
  for (int i = 0; i < 3; ++i) live.step();
  live.fe->pointer(PointerQueue::Kind::Up, 568, 388);
  for (int i = 0; i < 40; ++i) live.step();
  const Replay replay = parsed(*live.fe->bugReport());

  Fixture watch(&replay, 4);
  EXPECT_FALSE(watch.fe->bugReport());  // nothing of its own to report
  EXPECT_EQ(watch.fe->overlayLine(), "REPLAY 4x  Space pauses");
  // Its own input is ignored: the replay drives the game.
  watch.fe->pointer(PointerQueue::Kind::Down, 100, 100);
  EXPECT_EQ(watch.step(), 1);
  EXPECT_EQ(watch.fe->world().frameCount(), 4);
  watch.fe->toggleReplayPause();
  EXPECT_EQ(watch.fe->overlayLine(), "REPLAY 4x  paused, Space goes on");
  EXPECT_EQ(watch.step(), 0);
  watch.fe->toggleReplayPause();
  watch.fe->setReplaySpeed(3);  // not a speed: stays at 4
  watch.fe->setReplaySpeed(2);
  EXPECT_EQ(watch.fe->replaySpeed(), 2);
  watch.step();
  EXPECT_EQ(watch.fe->world().frameCount(), 6);
  while (!watch.fe->replayEnded()) watch.step();
  EXPECT_EQ(watch.fe->overlayLine(), "REPLAY 2x  finished");
  EXPECT_EQ(stateHashText(watch.fe->world()), stateHashText(live.fe->world()));
}

}  // namespace
}  // namespace eg
