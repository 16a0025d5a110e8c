// The rifle's firing rules, the weapon buttons and the pick-ups.
#include <gtest/gtest.h>

#include "wildlife/field_fixture.h"

namespace eg {
namespace {

using test::Field;

TEST(RifleTest, ATapOfAtMostFourFramesFiresOneShotAtTheReleasePoint) {
  const struct {
    int hold;
    bool fires;
  } cases[] = {{1, true}, {4, true}, {5, false}, {12, false}};
  for (const auto& c : cases) {
    Field f;
    f.make("rifle", 924, 515);
    f.step();
    f.press(300, 200);
    f.step(c.hold);
    f.input.x = 340;  // lifted a little further on
    f.release();
    f.world.frame(f.input);  // the release frame: the shot lives in it
    SCOPED_TRACE(c.hold);
    EXPECT_EQ(f.count("dan"), c.fires ? 1 : 0);
    if (c.fires) {
      EXPECT_EQ(f.world.first(f.world.kindId("dan"))->x, 340);
    }
    EXPECT_EQ(f.state().ammo, c.fires ? 5 : 6);
    EXPECT_EQ(f.sounds("sound_gun"), c.fires ? 1 : 0);
    EXPECT_EQ(f.state().holding, 0);
    EXPECT_EQ(f.count("sight1"), 0);
  }
}

TEST(RifleTest, AReloadRefusesShotsAndAnEmptyMagazineOnlyClicksOnATap) {
  const struct {
    double ammo, reloading;
    int hold;
    int outammo;
  } cases[] = {
      {3, 1, 2, 0},  // reloading: silent, nothing fired
      {0, 0, 2, 1},  // empty: the click
      {0, 1, 2, 1},  // empty and reloading: the click still
      {0, 0, 6, 0},  // empty, long press: nothing
  };
  for (const auto& c : cases) {
    Field f;
    f.make("rifle", 924, 515);
    f.state().ammo = c.ammo;
    f.state().reloading = c.reloading;
    f.tap(500, 300, c.hold);
    SCOPED_TRACE(testing::Message() << c.ammo << " " << c.reloading << " " << c.hold);
    EXPECT_EQ(f.state().ammo, c.ammo);
    EXPECT_EQ(f.sounds("sound_gun"), 0);
    EXPECT_EQ(f.sounds("sound_outammo"), c.outammo);
    EXPECT_EQ(f.count("dust"), 0);  // no shot was made
  }
}

TEST(RifleTest, FastFireShootsEveryHeldFrameAndRocketsFireOnEveryRelease) {
  Field f;
  f.make("rifle", 924, 515);
  f.state().gun = 5;
  f.press(100, 300);
  for (int i = 0; i < 6; ++i) {
    f.input.x = 100 + 10 * i;
    f.step();
  }
  f.release();
  f.step();
  EXPECT_EQ(f.state().ammo5, 9000 - 6);
  EXPECT_EQ(f.sounds("sound_gun"), 6);
  EXPECT_EQ(f.state().ammo, 6);

  f.state().gun = 8;
  f.state().reloading = 1;
  f.press(600, 300);
  f.step(20);  // a long drag still fires a rocket
  f.release();
  f.world.frame(f.input);
  EXPECT_EQ(f.count("no_dan"), 1);
  EXPECT_EQ(f.state().ammo8, 1999);
  EXPECT_EQ(f.state().ammo, 6);
}

TEST(RifleTest, KeepsItsPlaceInTheViewPerWeaponAndReturnsToRest15FramesAfterTheLastRelease) {
  Field f;
  Instance& rifle = *f.make("rifle", 0, 0);
  f.world.viewX = 1000;
  f.step();
  EXPECT_EQ(rifle.x, 1924);
  EXPECT_EQ(rifle.y, 515);
  f.state().gun = 5;
  f.step();
  EXPECT_EQ(rifle.y, 470);
  f.state().gun = 1;
  f.tap(100, 100);
  f.step(5);
  f.tap(100, 100);  // arms timer 0 again
  EXPECT_EQ(rifle.imageSpeed, 0.4);
  f.step(14);
  EXPECT_EQ(rifle.imageSpeed, 0.4);
  f.step(1);
  EXPECT_EQ(rifle.imageSpeed, 0);
}

TEST(GunChangeTest, StepsThroughOneFiveEightAndLeavesOtherWeaponsAlone) {
  Field f;
  Instance& rifle = *f.make("rifle", 924, 515);
  Instance& button = *f.make("thaysung", 288, 592);
  f.step();
  const Box b = button.bbox();
  const double sx = (b.left + b.right) / 2, sy = (b.top + b.bottom) / 2;
  for (double want : {5.0, 8.0, 1.0}) {
    f.tap(sx, sy);
    EXPECT_EQ(f.state().gun, want);
    EXPECT_EQ(rifle.timer(0), 3);  // armed with 3 after the rifle's own release
  }
  f.state().gun = 3;
  f.tap(sx, sy);
  EXPECT_EQ(f.state().gun, 3);
  EXPECT_EQ(rifle.timer(0), 3);
}

TEST(PickupTest, GivesItsWeaponThirtyFramesAfterCreationForThreeHundredFrames) {
  for (const char* kind : {"dan_mac", "dan_roc"}) {
    Field f;
    Instance& rifle = *f.make("rifle", 924, 515);
    f.step();
    Instance& pickup = *f.make(kind, 924, 560);  // right by the rifle: flies past it
    const double startY = pickup.y;
    f.step(29);
    EXPECT_EQ(f.state().gun, 1);
    EXPECT_LT(pickup.y, startY - 300);  // went on past the rifle
    f.step(1);
    EXPECT_EQ(f.state().gun, std::string_view(kind) == "dan_mac" ? 5 : 8);
    EXPECT_EQ(f.count(kind), 0);
    f.state().gun = 8;  // a gun change meanwhile does not stop the count
    f.step(299);
    EXPECT_EQ(f.state().gun, 8);
    f.step(1);
    EXPECT_EQ(f.state().gun, 1);
    EXPECT_EQ(rifle.timer(3), -1);
  }
}

TEST(StandAloneGunTest, SixReleasesEmptyTheMagazineAndStartAReloadThatRefusesShots) {
  Field f;
  f.make("rifle_store", 924, 515);
  for (int i = 0; i < 6; ++i) f.tap(400, 300, 10);  // holding does not matter
  EXPECT_EQ(f.state().ammo, 0);
  f.tap(400, 300);
  EXPECT_EQ(f.sounds("sound_miss"), 1);
  EXPECT_EQ(f.state().ammo, 0);
  f.step(60);
  EXPECT_EQ(f.state().ammo, 6);

  Field g;  // already empty and ready: every release lowers it further
  g.make("tankgun", 924, 515);
  g.state().ammo = 0;
  g.tap(400, 300);
  g.tap(400, 300);
  EXPECT_EQ(g.state().ammo, -2);
  EXPECT_EQ(g.sounds("sound_miss"), 0);
}

}  // namespace
}  // namespace eg

namespace eg {
namespace {

// A tap on the gun-change button changes weapon and fires nothing: neither
// the weapon it selects nor the one held (it stands in the reload key area,
// so weapon 1 would not fire there anyway).
TEST(GunChangeTest, ATapOnTheButtonFiresNoWeapon) {
  for (double from : {1.0, 5.0, 8.0}) {
    Field f;
    f.make("rifle", 924, 515);
    Instance& button = *f.make("thaysung", 288, 592);
    f.state().gun = from;
    f.step();
    const Box b = button.bbox();
    const double sx = (b.left + b.right) / 2, sy = (b.top + b.bottom) / 2;
    f.press(sx, sy);
    f.step(2);
    f.release();
    f.step();  // the release frame: what it fires lives in it
    SCOPED_TRACE(from);
    EXPECT_NE(f.state().gun, from);
    EXPECT_EQ(f.count("no_dan"), 0);
    EXPECT_EQ(f.count("dan"), 0);
    EXPECT_EQ(f.state().ammo8, 2000);
    EXPECT_EQ(f.state().ammo5, 9000);
    EXPECT_EQ(f.state().ammo, 6);
    EXPECT_EQ(f.count("sight1"), 0);
  }
}

TEST(RifleTest, TheReleaseUsesTheWeaponHeldWhenThePressBegan) {
  Field f;
  f.make("rifle", 924, 515);
  f.state().gun = 8;
  f.step();
  f.press(500, 300);
  f.step();
  f.state().gun = 1;  // a picked-up weapon runs out under the finger
  f.release();
  f.world.frame(f.input);
  EXPECT_EQ(f.count("no_dan"), 1);
  EXPECT_EQ(f.state().ammo, 6);
}

}  // namespace
}  // namespace eg
