// What the player must tap on a level's screens is drawn above everything
// of the level's display: the result buttons and the march's move/stop
// button, whatever the display shows at the time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "level/world_fixture.h"
#include "runtime/window/draw_order.h"

namespace eg {
namespace {

using test::GameWorld;

// The box a command covers on the screen, in screen units. Texts are taken
// generously: every glyph as wide as the font is high.
Box screenBox(const DrawCommand& c, const Registry& reg, double shiftX, double shiftY) {
  const double x = c.x - shiftX, y = c.y - shiftY;
  switch (c.type) {
    case DrawCommand::Type::Rect:
      return {std::min(x, c.x2 - shiftX), std::min(y, c.y2 - shiftY), std::max(x, c.x2 - shiftX),
              std::max(y, c.y2 - shiftY)};
    case DrawCommand::Type::Sprite: {
      const SpriteInfo& s = reg.sprites()[c.sprite];
      const double l = x - s.originX * c.xscale, t = y - s.originY * c.yscale;
      const double r = l + s.width * c.xscale, b = t + s.height * c.yscale;
      return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
    }
    case DrawCommand::Type::Text: {
      const double size = reg.fonts()[c.font].size * c.yscale;
      const double w = size * static_cast<double>(c.text.size()), h = size * 1.3;
      const double l = c.halign == HAlign::Left     ? x
                       : c.halign == HAlign::Centre ? x - w / 2
                                                    : x - w;
      const double t = c.valign == VAlign::Top ? y : c.valign == VAlign::Middle ? y - h / 2 : y - h;
      return {l, t, l + w, t + h};
    }
  }
  return {};
}

bool overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every live instance of the kinds is a control: nothing painted after its
// picture may cover its box, and the display's items are all painted before.
void expectUncovered(const GameWorld& g, std::initializer_list<const char*> kinds) {
  const World& w = g.world;
  const Registry& reg = w.registry();
  struct Painted {
    const DrawCommand* c;
    Box box;
  };
  std::vector<Painted> order;
  paintInOrder(w.canvas().commands(), w.viewX, w.viewY,
               [&](const DrawCommand& c, double sx, double sy) {
                 order.push_back({&c, screenBox(c, reg, sx, sy)});
               });
  int controls = 0;
  for (const char* kind : kinds)
    for (Instance* i : w.live()) {
      if (!i->isA(w.kindId(kind))) continue;
      ++controls;
      const Box b = i->bbox();
      const Box box{b.left - w.viewX, b.top - w.viewY, b.right - w.viewX, b.bottom - w.viewY};
      std::size_t last = order.size();
      for (std::size_t k = 0; k < order.size(); ++k)
        if (order[k].c->owner == i->id()) last = k;
      ASSERT_LT(last, order.size()) << kind << " is not drawn";
      for (std::size_t k = last + 1; k < order.size(); ++k) {
        const DrawCommand& c = *order[k].c;
        EXPECT_FALSE(overlap(order[k].box, box))
            << kind << " is covered by a " << (c.type == DrawCommand::Type::Text ? "text " : "")
            << std::string(c.text) << " drawn at " << c.x << "," << c.y;
      }
    }
  EXPECT_GT(controls, 0);
}

void enterField(GameWorld& g) {
  g.frames(1);
  g.game.state.cup = 1;
  g.world.gotoRoom("room_level1");
  g.frames(75);
  ASSERT_EQ(g.state().ready_go, 1);
}

TEST(DrawOrderTest, ResultButtonsStayAboveTheBulletsOutOfAmmoAndTheReloadSign) {
  const struct {
    bool won;
    double ammo, reloading;
  } cases[] = {{true, 15, 0}, {true, 0, 1}, {false, 15, 1}, {false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.won) + " ammo " + std::to_string(c.ammo));
    GameWorld g;
    enterField(g);
    if (c.won)
      g.state().require = 0;
    else
      g.state().timer = 0;
    g.frames(61);
    g.state().ammo = c.ammo;  // as a shot or a reload on the result screen leaves it
    g.state().ammo_max = 15;
    g.state().reloading = c.reloading;
    g.frames(1);
    ASSERT_EQ(g.world.count(g.world.kindId(c.won ? "nextlevelbut" : "restartbut")), 1);
    expectUncovered(g, {"restartbut", "nextlevelbut", "backtomap", "storebut"});
  }
}

TEST(DrawOrderTest, TheMarchButtonStaysAboveTheReloadSign) {
  GameWorld g;
  g.frames(1);
  g.state().mode = 1;
  g.state().level = 1;
  g.world.gotoRoom("room_level1");
  g.frames(75);
  g.state().reloading = 1;
  g.state().ammo = 0;
  g.frames(1);
  expectUncovered(g, {"stopbutt", "movebutt"});
}

}  // namespace
}  // namespace eg
