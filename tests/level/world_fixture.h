#pragma once
// A game world on the headless backend with a fresh save directory, stood on
// the main menu as at a player's start.
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_game.h"
#include "support/temp_dir.h"

namespace eg::test {

struct GameWorld {
  TempDir dir;
  HeadlessGame session{"desktop", dir.path(), 7};
  HeadlessPlatform& platform = session.platform;
  Game& game = session.game;
  World& world = session.world;

  GameState& state() { return game.state; }

  void frames(int n, FrameInput in = {}) {
    for (int i = 0; i < n; ++i) world.frame(in);
  }
  void press(double x, double y) { frames(1, {true, true, false, x, y, {}, {}}); }
  void hold(double x, double y, int n = 1) { frames(n, {true, false, false, x, y, {}, {}}); }
  void release(double x, double y) { frames(1, {false, false, true, x, y, {}, {}}); }
  void key(int code) {
    FrameInput in;
    in.keysPressed = {code};
    frames(1, in);
  }

  // Commands of the last frame on one layer.
  std::vector<DrawCommand> drawn(Layer layer) const {
    std::vector<DrawCommand> out;
    for (const DrawCommand& c : world.canvas().commands())
      if (c.layer == layer) out.push_back(c);
    return out;
  }
  const DrawCommand* text(Layer layer, std::string_view s) const {
    for (const DrawCommand& c : world.canvas().commands())
      if (c.layer == layer && c.type == DrawCommand::Type::Text && c.text == s) return &c;
    return nullptr;
  }
  int sprite(std::string_view name) const { return world.registry().sprites().find(name); }
};

}  // namespace eg::test
