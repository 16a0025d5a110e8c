// The level rooms' battlefield layouts: a mode opens the same layout for a
// row in whichever room it is asked, named after that room, whether it was
// made at start (the rooms the campaign opens) or on first use.
#include <gtest/gtest.h>

#include <string>

#include "campaign/battlefield.h"
#include "campaign/campaign.h"
#include "core/game.h"
#include "runtime/headless/headless_platform.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

void expectSameLayout(const RoomDef& a, const RoomDef& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.background, b.background);
  ASSERT_EQ(a.placements.size(), b.placements.size());
  for (std::size_t i = 0; i < a.placements.size(); ++i) {
    EXPECT_EQ(a.placements[i].kind, b.placements[i].kind) << i;
    EXPECT_EQ(a.placements[i].x, b.placements[i].x) << i;
    EXPECT_EQ(a.placements[i].y, b.placements[i].y) << i;
  }
}

TEST(LevelRoomsTest, AModeOpensItsRowsLayoutInAnyRoomUnderThatRoomsName) {
  test::TempDir dir;
  HeadlessPlatform platform("desktop", dir.path());
  const Registry& reg = gameRegistry();
  Game game;
  World world(reg, platform, 7);
  world.userData = &game;
  GameState& s = game.state;
  const auto resolve = [&](int n) -> const RoomDef& {
    return reg.resolveRoom(*reg.findRoom("room_level" + std::to_string(n)), world);
  };
  struct Case {
    int mode, ownRoom;
  };
  for (const Case c : {Case{kModeDefend, 2}, Case{kModeRescue, 3}, Case{kModeDuel, 4}}) {
    for (int row : {1, 11, 22}) {
      SCOPED_TRACE("mode " + std::to_string(c.mode) + " row " + std::to_string(row));
      s.mode = c.mode;
      s.def_level = s.res_level = row;
      s.duel_rank = 10000 - row;
      const RoomDef& own = resolve(c.ownRoom);
      EXPECT_EQ(own.name, "room_level" + std::to_string(c.ownRoom));
      for (int other : {1, 7, 22}) {
        const RoomDef& late = resolve(other);
        EXPECT_EQ(late.name, "room_level" + std::to_string(other));
        EXPECT_NE(&late, reg.findRoom(late.name));  // a battlefield, not the hunt's field
        expectSameLayout(own, late);
        EXPECT_EQ(&resolve(other), &late);  // made once
      }
    }
  }
  // A mission opens its own room's row; a hunt the room as registered.
  s.mode = kModeMission;
  s.level = 7;
  const RoomDef& mission = resolve(7);
  EXPECT_EQ(mission.name, "room_level7");
  EXPECT_EQ(mission.height, kStripHeight);
  s.mode = kModeHunt;
  EXPECT_EQ(&resolve(7), reg.findRoom("room_level7"));
}

}  // namespace
}  // namespace eg
