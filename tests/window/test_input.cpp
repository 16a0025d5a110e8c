// Window input: pointer events spread over frames, and the advert
// placeholder that takes input while its card is up.
#include <gtest/gtest.h>

#include "runtime/window/ad_placeholder.h"
#include "runtime/window/pointer_queue.h"

namespace eg {
namespace {

using K = PointerQueue::Kind;

// What one frame reports. The tests fill it by position, so the order of the fields matters:
// {true, false, true, 10, 20} is pressed, not released, still down, at (10, 20).
struct Seen {
  bool pressed, released, down;
  double x, y;
};

// Starts from a new FrameInput each time, so nothing carries over from the last frame except what
// the queue itself remembers.
Seen take(PointerQueue& q) {
  FrameInput in;
  q.take(in);
  return {in.pressed, in.released, in.pointerDown, in.x, in.y};
}

// Each call uses up one frame of the queue, so the order of the calls in a test is the order of
// the frames.
void expectFrame(PointerQueue& q, Seen want) {
  const Seen got = take(q);
  EXPECT_EQ(got.pressed, want.pressed);
  EXPECT_EQ(got.released, want.released);
  EXPECT_EQ(got.down, want.down);
  EXPECT_DOUBLE_EQ(got.x, want.x);
  EXPECT_DOUBLE_EQ(got.y, want.y);
}

TEST(PointerQueue, QuickTapIsPressAndReleaseInOneFrame) {
  PointerQueue q;
  q.push(K::Down, 10, 20);
  q.push(K::Up, 10, 20);
  expectFrame(q, {true, true, false, 10, 20});
  // With the queue empty, the press and release are gone after their one frame but the pointer
  // stays where it was.
  expectFrame(q, {false, false, false, 10, 20});
}

TEST(PointerQueue, PressKeepsItsSpotWhenThePointerMovesOnBeforeTheRelease) {
  PointerQueue q;
  q.push(K::Move, 1, 1);
  q.push(K::Down, 10, 20);
  q.push(K::Move, 30, 40);
  q.push(K::Move, 50, 60);
  q.push(K::Up, 50, 60);
  // The first frame takes the move to (1, 1) and the press, then stops at (10, 20). The later
  // moves wait for the second frame, where they run together with the release at (50, 60).
  expectFrame(q, {true, false, true, 10, 20});
  expectFrame(q, {false, true, false, 50, 60});
}

TEST(PointerQueue, DoubleTapSpreadsOverTwoFrames) {
  PointerQueue q;
  for (double x : {100.0, 200.0}) {
    q.push(K::Down, x, 0);
    q.push(K::Up, x, 0);
  }
  // A second press cannot share a frame with the first, as one pressed flag would make two taps
  // look like one.
  expectFrame(q, {true, true, false, 100, 0});
  expectFrame(q, {true, true, false, 200, 0});
}

TEST(PointerQueue, ReleaseThenNewPressAreSeparateFrames) {
  PointerQueue q;
  q.push(K::Down, 0, 0);
  expectFrame(q, {true, false, true, 0, 0});
  q.push(K::Up, 5, 5);
  q.push(K::Down, 6, 6);
  // A press and its release may share a frame, but a release followed by a press may not: the new
  // press at (6, 6) waits although it was queued before this frame was taken.
  expectFrame(q, {false, true, false, 5, 5});
  expectFrame(q, {true, false, true, 6, 6});
}

TEST(PointerQueue, RedundantEdgesOnlyMoveThePointer) {
  PointerQueue q;
  q.push(K::Up, 7, 8);  // an up with nothing down (e.g. a press that began outside)
  expectFrame(q, {false, false, false, 7, 8});
  q.push(K::Down, 1, 1);
  q.push(K::Down, 2, 2);  // a second down while down
  expectFrame(q, {true, false, true, 1, 1});
  // The second down gives no new press, yet its position still counts. It comes a frame later
  // because the first press keeps its own spot at (1, 1).
  expectFrame(q, {false, false, true, 2, 2});
}

TEST(PointerQueue, ResetReleasesAHeldPointerAndDropsTheRest) {
  PointerQueue q;
  q.push(K::Down, 3, 4);
  expectFrame(q, {true, false, true, 3, 4});
  // No frame takes this move before the reset, so the release comes at (3, 4), the last place the
  // game saw.
  q.push(K::Move, 9, 9);
  q.reset();
  expectFrame(q, {false, true, false, 3, 4});
  q.push(K::Down, 1, 1);
  q.reset();  // nothing was down as far as the game knows: nothing to release
  expectFrame(q, {false, false, false, 3, 4});
  EXPECT_TRUE(q.empty());
}

TEST(AdPlaceholder, InterstitialShowsOnlyWhenLoadedAndConsumesIt) {
  AdPlaceholder ads(true);
  ads.interstitialShow();
  EXPECT_FALSE(ads.cardShowing());  // nothing loaded
  ads.interstitialLoad();
  ads.interstitialShow();
  EXPECT_TRUE(ads.cardShowing());
  EXPECT_FALSE(ads.interstitialLoaded());
  // Going back closes the card and answers true, which leaves the next show to fail for want of a
  // load and not because a card is already up.
  EXPECT_TRUE(ads.cardBack());
  ads.interstitialShow();
  EXPECT_FALSE(ads.cardShowing());  // the load was used up
}

TEST(AdPlaceholder, CardClosesOnATapThatStartsWhileItIsUp) {
  AdPlaceholder ads(true);
  ads.interstitialLoad();
  ads.interstitialShow();
  // The release of the click that brought the card up does not close it.
  EXPECT_FALSE(ads.cardRelease());
  EXPECT_TRUE(ads.cardShowing());
  // The press only readies the card and answers false; the release that follows closes it and
  // answers true.
  EXPECT_FALSE(ads.cardPress());
  EXPECT_TRUE(ads.cardShowing());
  EXPECT_TRUE(ads.cardRelease());
  EXPECT_FALSE(ads.cardShowing());
  EXPECT_FALSE(ads.cardRelease());  // nothing left to close
}

TEST(AdPlaceholder, BannerSitsCentredOnThePointGiven) {
  AdPlaceholder ads(true);
  // The banner is 320 by 50. Across, it is centred on 568, from 568 - 160 = 408 to 568 + 160 =
  // 728; down, the given 0 is its top edge.
  ads.bannerAdd("unit", 0, 568, 0);
  ASSERT_TRUE(ads.bannerVisible());
  const Box b = ads.bannerBox();
  EXPECT_DOUBLE_EQ(b.left, 408);
  EXPECT_DOUBLE_EQ(b.right, 728);
  EXPECT_DOUBLE_EQ(b.top, 0);
  EXPECT_DOUBLE_EQ(b.bottom, 50);
  ads.bannerRemove();
  EXPECT_FALSE(ads.bannerVisible());
}

TEST(AdPlaceholder, TurnedOffEveryCallDoesNothing) {
  AdPlaceholder ads(false);
  ads.init("unit");
  ads.bannerAdd("unit", 0, 568, 0);
  // Load and then show is the order that brings up a card when the placeholder is on, so its
  // absence here comes from the switch.
  ads.interstitialLoad();
  ads.interstitialShow();
  EXPECT_FALSE(ads.initialised());
  EXPECT_FALSE(ads.bannerVisible());
  EXPECT_FALSE(ads.interstitialLoaded());
  EXPECT_FALSE(ads.cardShowing());
}

}  // namespace
}  // namespace eg
