#pragma once
// A bare field for the wildlife and arms tests: the game's kinds in an empty
// room as wide as the hunting fields, with a level's weapon state.
#include <string_view>

#include "core/game.h"
#include "runtime/headless/headless_platform.h"
#include "support/temp_dir.h"
#include "wildlife/creature.h"

namespace eg::test {

inline const Registry& fieldTestRegistry() {
  static const Registry reg = [] {
    Registry r;
    registerGame(r);
    r.room("room_bare_field", 5120, 800);
    return r;
  }();
  return reg;
}

class Field {
 public:
  explicit Field(std::uint64_t seed = 7)
      : platform("desktop", dir.path()), world(fieldTestRegistry(), platform, seed) {
    world.userData = &game;
    world.startRoom("room_bare_field");
    GameState& s = game.state;
    s.level = 1;
    s.cup = 1;
    s.gun = 1;
    s.gunpower = 10;
    s.ammo_max = 6;
    s.ammo = 6;
    s.ammo5 = 9000;
    s.ammo8 = 2000;
  }
  GameState& state() { return game.state; }

  Instance* make(std::string_view kind, double x, double y) { return world.create(kind, x, y); }
  Creature& creature(std::string_view kind, double x, double y) {
    return static_cast<Creature&>(*make(kind, x, y));
  }
  int count(std::string_view kind) { return world.count(kind); }
  int sounds(std::string_view name) const {
    int n = 0;
    for (const auto& s : platform.sounds) n += s == name ? 1 : 0;
    return n;
  }

  // Frames with the pointer as it stands.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      world.frame(input);
      input.pressed = input.released = false;
      input.keysPressed.clear();
    }
  }
  void press(double sx, double sy) {
    input.x = sx, input.y = sy;
    input.pointerDown = input.pressed = true;
  }
  void release() {
    input.pointerDown = false;
    input.released = true;
  }
  // The pointer held `hold` frames (the press frame included), then released
  // in the next frame, at screen point (sx, sy).
  void tap(double sx, double sy, int hold = 1) {
    press(sx, sy);
    step(hold);
    release();
    step(1);
  }

  TempDir dir;
  HeadlessPlatform platform;
  Game game;
  World world;
  FrameInput input;
};

}  // namespace eg::test
