/*
 * Folds a world into one 64-bit FNV-1a value. stateHash feeds a local Hasher, first with
 * world-wide values, then the attached game's, then those of each live instance, which passes its
 * own fields back through the FieldVisitor override. Every step mixes into the running value, so
 * order counts: moving or adding an item changes the hash of an unchanged world.
 */
#include "app/state_hash.h"

#include <bit>
#include <cstring>

#include "core/game.h"

namespace eg {

namespace {

class Hasher final : public FieldVisitor {
 public:
  // Shifting takes the low byte first, whatever the machine's byte order.
  void word(std::uint64_t v) {
    // FNV-1a over the eight bytes of the word.
    for (int i = 0; i < 8; ++i, v >>= 8) {
      h_ ^= v & 0xff;
      h_ *= 0x100000001b3ULL;
    }
  }
  // Compares by bit pattern, not by value: 0.0 and -0.0 hash differently.
  void number(double v) { word(std::bit_cast<std::uint64_t>(v)); }
  void text(std::string_view s) {
    // The length goes first so that neighbouring texts cannot run together: "ab","c" differs from
    // "a","bc".
    word(s.size());
    for (unsigned char c : s) {
      h_ ^= c;
      h_ *= 0x100000001b3ULL;
    }
  }
  void field(std::string_view name, double& value) override {
    text(name);
    number(value);
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t stateHash(const World& world) {
  Hasher h;
  h.word(static_cast<std::uint64_t>(world.frameCount()));
  h.text(world.hasRoom() ? world.room().name : std::string());
  h.word(world.quitRequested());
  h.number(world.viewX);
  h.number(world.viewY);
  h.word(static_cast<std::uint64_t>(world.background.sprite));
  h.number(world.background.x);
  h.number(world.background.y);
  h.number(world.background.vspeed);
  for (std::uint64_t s : world.random().state()) h.word(s);
  // A world without user data skips the seed and the state fields.
  if (world.userData) {
    Game& game = gameOf(world);
    h.word(game.startSeed);
    game.state.forEach([&](std::string_view name, double& v) { h.field(name, v); });
  }
  for (Instance* i : world.live()) {
    h.text(i->kindName());
    h.word(i->id());
    for (double v : {i->x, i->y, i->xprevious, i->yprevious, i->hspeed, i->vspeed, i->imageIndex,
                     i->imageSpeed, i->xscale, i->yscale, i->angle, i->alpha, i->depth})
      h.number(v);
    h.word(static_cast<std::uint64_t>(i->sprite));
    h.word(i->visible);
    // Packs the tint into one word: r=1, g=2, b=3 gives 0x010203.
    h.word((std::uint64_t{i->tint.r} << 16) | (std::uint64_t{i->tint.g} << 8) | i->tint.b);
    for (int t = 0; t < kTimerCount; ++t) h.word(static_cast<std::uint64_t>(i->timer(t)));
    const Instance::PathState p = i->pathState();
    h.word(static_cast<std::uint64_t>(p.path));
    for (double v : {p.speed, p.position, p.originX, p.originY}) h.number(v);
    i->fields(h);
  }
  return h.value();
}

std::string stateHashText(const World& world) {
  std::uint64_t v = stateHash(world);
  std::string out(16, '0');
  static constexpr char kDigits[] = "0123456789abcdef";
  // Fills from the last digit backwards, keeping leading zeros: 0x1f ends in "1f" after fourteen
  // zeros.
  for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kDigits[v & 15];
  return out;
}

}  // namespace eg
