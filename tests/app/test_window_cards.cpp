// The cards that hold a windowed game: the pause card after the window went
// away, and the built-in player closing the advert card.
#include <gtest/gtest.h>

#include "app/window_cards.h"

namespace eg {
namespace {

TEST(PauseCardTest, StaysAfterTheWindowComesBackUntilATapOrAKey) {
  PauseCard card;
  EXPECT_FALSE(card.showing());
  card.windowAway();
  EXPECT_TRUE(card.showing());
  // Input while the window is away does not count.
  card.press();
  EXPECT_FALSE(card.release());
  EXPECT_FALSE(card.key());
  card.windowBack();
  EXPECT_TRUE(card.showing());   // focus alone does not resume play
  EXPECT_FALSE(card.release());  // the release of a press made before
  card.press();
  EXPECT_TRUE(card.showing());
  EXPECT_TRUE(card.release());
  EXPECT_FALSE(card.showing());

  card.windowAway();
  card.windowBack();
  EXPECT_TRUE(card.key());
  EXPECT_FALSE(card.showing());
  EXPECT_FALSE(card.key());  // a key with no card belongs to the game
}

TEST(BotCardCloserTest, ClosesTheAdvertCardAfterLookingAtIt) {
  AdPlaceholder ads(true);
  ads.interstitialLoad();
  ads.interstitialShow();
  ASSERT_TRUE(ads.cardShowing());
  BotCardCloser bot;
  int ticks = 0;
  while (!bot.tick(ads) && ticks < 1000) ++ticks;
  EXPECT_EQ(ticks + 1, BotCardCloser::kLookTicks);
  EXPECT_FALSE(ads.cardShowing());
  EXPECT_FALSE(bot.tick(ads));  // no card, nothing to do
}

}  // namespace
}  // namespace eg
