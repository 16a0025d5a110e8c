#include "runtime/instance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "runtime/canvas.h"
#include "runtime/detmath.h"
#include "runtime/whole.h"
#include "runtime/world.h"

namespace eg {
static_assert(sizeof(Instance) <= 160, "a small kind's instance fits three cache lines");
namespace {
constexpr double kDegToRad = std::numbers::pi / 180.0;

#if !defined(__SANITIZE_ADDRESS__)
// Free lists of fixed-size blocks carved from large chunks. A game runs on
// one thread; each thread has a pool of its own, so that games played side by
// side (the balance report) share nothing. An instance is freed on the thread
// that made it.
class InstancePool {
 public:
  // kGrain is a cache line: every block starts at the start of one. A size
  // class takes chunks of kChunk until it has kSmallChunks of them, then of
  // kLargeChunk, each on a boundary of its size, which the system may back
  // with one huge page: the drawing pass goes by depth, all over the pool,
  // and with small pages a busy field of many thousands needs a fresh page
  // table walk for nearly every instance it reads. A game's few hundred
  // instances never reach the large ones.
  static constexpr std::size_t kGrain = 64, kClasses = 32, kChunk = 256 * 1024;
  static constexpr std::size_t kSmallChunks = 8, kLargeChunk = 2 * 1024 * 1024;
  void* allocate(std::size_t size) {
    const std::size_t c = (size + kGrain - 1) / kGrain;
    if (c >= kClasses) return ::operator new(size);
    Block*& head = free_[c];
    if (!head) refill(c);
    Block* b = head;
    head = b->next;
    return b;
  }
  void release(void* p, std::size_t size) noexcept {
    const std::size_t c = (size + kGrain - 1) / kGrain;
    if (c >= kClasses) return ::operator delete(p);
    Block* b = static_cast<Block*>(p);
    b->next = free_[c];
    free_[c] = b;
  }

 private:
  struct Block {
    Block* next;
  };
  void refill(std::size_t c) {
    const std::size_t block = c * kGrain;
    const bool large = chunkCount_[c] >= kSmallChunks;
    const std::size_t size = large ? kLargeChunk : kChunk;
    auto* const base = static_cast<std::byte*>(std::aligned_alloc(large ? size : kGrain, size));
    if (!base) throw std::bad_alloc();
    chunks_.emplace_back(base);
    ++chunkCount_[c];
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only a hint: without it, or where refused, the chunk keeps small pages.
    if (large) madvise(base, size, MADV_HUGEPAGE);
#endif
    // Thread the chunk's blocks in address order, so that new instances
    // follow each other in memory.
    Block* head = nullptr;
    for (std::size_t off = (size / block) * block; off >= block; off -= block) {
      Block* b = reinterpret_cast<Block*>(base + off - block);
      b->next = head;
      head = b;
    }
    free_[c] = head;
  }
  struct Free {
    void operator()(std::byte* p) const noexcept { std::free(p); }
  };
  Block* free_[kClasses] = {};
  std::size_t chunkCount_[kClasses] = {};
  std::vector<std::unique_ptr<std::byte, Free>> chunks_;
};

InstancePool& pool() {
  // Lives as long as the program: instances of a world destroyed late in the
  // program's end still have somewhere to go.
  thread_local InstancePool* p = new InstancePool();
  return *p;
}
#endif
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every instance gets its own allocation, so that a
// use after removal is caught.
void* Instance::operator new(std::size_t size) { return ::operator new(size); }
void Instance::operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
#else
void* Instance::operator new(std::size_t size) { return pool().allocate(size); }
void Instance::operator delete(void* p, std::size_t size) noexcept { pool().release(p, size); }
#endif

Instance::~Instance() {
  if (extra_ >= 0) world_->releaseExtra(extra_);
}

double Instance::speed() const { return dm::hypot(hspeed, vspeed); }

double Instance::direction() const {
  if (hspeed == 0 && vspeed == 0) return 0;
  double d = dm::atan2(-vspeed, hspeed) / kDegToRad;
  if (d < 0) d += 360;
  return d;
}

void Instance::setMotion(double degrees, double s) {
  hspeed = dm::cos(degrees * kDegToRad) * s;
  vspeed = -dm::sin(degrees * kDegToRad) * s;
  // Keep exact zeros for the axis directions, so that 180 degrees walks straight.
  if (std::fabs(hspeed) < 1e-12) hspeed = 0;
  if (std::fabs(vspeed) < 1e-12) vspeed = 0;
}

void Instance::setSpeed(double s) { setMotion(direction(), s); }
void Instance::setDirection(double degrees) { setMotion(degrees, speed()); }

void Instance::moveToward(double px, double py, double s) {
  const double dx = px - x, dy = py - y;
  const double len = dm::hypot(dx, dy);
  if (len <= 0) {
    hspeed = vspeed = 0;
    return;
  }
  hspeed = dx / len * s;
  vspeed = dy / len * s;
}

void Instance::startPath(int path, double pathSpeed) {
  if (path < 0 || world_->pathLength(path) <= 0) {
    path_ = -1;
    return;
  }
  path_ = path;
  World::Extra& e = world_->extra(*this);
  e.pathSpeed = pathSpeed;
  e.pathPos = 0;
  e.pathOriginX = x;
  e.pathOriginY = y;
  hspeed = vspeed = 0;
}

Instance::PathState Instance::pathState() const {
  if (extra_ < 0) return {path_, 0, 0, 0, 0};
  const World::Extra& e = world_->extras_[static_cast<std::size_t>(extra_)];
  return {path_, e.pathSpeed, e.pathPos, e.pathOriginX, e.pathOriginY};
}

std::uint16_t Instance::timerBit(int timer) {
  if (timer < 0 || timer >= kTimerCount) throw std::out_of_range("no such timer");
  return static_cast<std::uint16_t>(1u << timer);
}

void Instance::arm(int timer, int frames) {
  const std::uint16_t bit = timerBit(timer);
  if (frames <= 0) {
    armed_ &= static_cast<std::uint16_t>(~bit);
    return;
  }
  if (!world_) throw std::logic_error("a timer is armed from onCreate on, in a world");
  const auto phase = static_cast<std::uint32_t>(world_->schedule(*this, timer, frames));
  world_->extra(*this).timers[static_cast<std::size_t>(timer)] = phase;
  armed_ |= bit;
}

int Instance::timer(int n) const {
  if (!(armed_ & timerBit(n))) return -1;
  // The frames left, below 2^31: the difference of the low bits is exact.
  const World::Extra& e = world_->extras_[static_cast<std::size_t>(extra_)];
  return static_cast<int>(e.timers[static_cast<std::size_t>(n)] -
                          static_cast<std::uint32_t>(world_->timerPhase_));
}

void Instance::setSprite(std::string_view name) {
  sprite = world_->registry().sprites().find(name);
}

void Instance::showSprite(int spriteIndex, double animationSpeed) {
  sprite = spriteIndex;
  imageIndex = 0;
  imageSpeed = animationSpeed;
}

const std::string& Instance::kindName() const { return world_->registry().kindInfo(kind_).name; }

bool Instance::isA(KindId kindOrGroup) const { return world_->isA(kind_, kindOrGroup); }

void Instance::destroy() {
  if (!alive_) return;
  alive_ = false;
  world_->onDestroyed(*this);
  onDestroy();
}

Box Instance::bbox() const {
  if (sprite < 0) return Box{x, y, x, y};
  const SpriteInfo& s = world_->registry().sprites()[sprite];
  const double l = x + (s.hitBox.left - s.originX) * xscale;
  const double r = x + (s.hitBox.right - s.originX) * xscale;
  const double t = y + (s.hitBox.top - s.originY) * yscale;
  const double b = y + (s.hitBox.bottom - s.originY) * yscale;
  return Box{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

void Instance::onDraw(Canvas& canvas) { drawSelf(canvas); }

}  // namespace eg
