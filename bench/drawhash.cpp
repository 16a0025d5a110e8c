// Prints a hash of every frame's draw list through a long hunt (the built-in
// player on ground 8, then ground 1): a change that must not alter what is
// drawn, or in which order, leaves every line the same.
#include <bit>
#include <cstdint>
#include <cstdio>

#include "app/bot.h"
#include "app/save_dir.h"
#include "core/game.h"
#include "runtime/headless/headless_platform.h"

namespace {

// Each byte is xored in and the product wraps at 64 bits, so the result depends on the order of
// the bytes as well as their values.
struct Hash {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Hashes the bit pattern, not the rounded value: a change in the last bit shows, and 0.0 and
  // -0.0 count as different.
  void num(double d) {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    bytes(&bits, sizeof bits);
  }
  void num(int i) { bytes(&i, sizeof i); }
};

std::uint64_t hashFrame(const eg::Canvas& canvas) {
  Hash h;
  for (const eg::DrawCommand& c : canvas.commands()) {
    h.num(static_cast<int>(c.type));
    h.num(static_cast<int>(c.layer));
    h.num(c.sprite);
    h.num(c.subimage);
    h.num(c.font);
    // Packs three small fields into one int: halign 1, valign 2 and filled give 8 + 4 + 1 = 13.
    h.num(static_cast<int>(c.halign) * 8 + static_cast<int>(c.valign) * 2 + (c.filled ? 1 : 0));
    for (double d :
         {c.x, c.y, c.x2, c.y2, c.xscale, c.yscale, c.angle, c.alpha, c.wrapWidth, c.lineSpacing})
      h.num(d);
    h.num(c.colour.r * 65536 + c.colour.g * 256 + c.colour.b);
    const std::string_view text = c.text;
    h.bytes(text.data(), text.size());
    // The length marks where the text ends, so its bytes can't run unnoticed into the next
    // command's.
    h.num(static_cast<int>(text.size()));
  }
  return h.h;
}

void run(int ground, std::uint64_t seed, bool holdFire, int frames) {
  eg::TempDir dir("eg-drawhash");
  eg::HeadlessPlatform platform("desktop", dir.path());
  eg::Game game;
  eg::World world(eg::gameRegistry(), platform, seed);
  eg::startGame(world, game);
  game.state.diem_cup[0] = 7000000;
  eg::BotOptions options;
  options.ground = ground;
  // High enough that the frame count, not the level count, ends the run.
  options.levels = 1 << 30;
  options.holdFire = holdFire;
  eg::Bot bot(world, options);
  // Chains the frame hashes: after one frame differs, the later lines differ too, so the first
  // changed line places the change within its 500 frames.
  Hash all;
  std::size_t commands = 0;
  for (int i = 1; i <= frames && !bot.done(); ++i) {
    if (holdFire) {
      game.state.gun = 5;
      game.state.ammo5 = 9000;
    }
    bot.play();
    platform.clear();
    const std::uint64_t f = hashFrame(world.canvas());
    all.bytes(&f, sizeof f);
    commands += world.canvas().commands().size();
    // 4000 frames give at most 8 lines; frames after the last multiple of 500 go unprinted.
    if (i % 500 == 0)
      std::printf("ground %d seed %llu frame %d: %016llx (%zu commands)\n", ground,
                  static_cast<unsigned long long>(seed), i, static_cast<unsigned long long>(all.h),
                  commands);
  }
}

}  // namespace

int main() {
  run(8, 2024, true, 4000);
  run(1, 7, false, 3000);
  run(5, 11, false, 3000);
  return 0;
}
