#include "runtime/world.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "runtime/detmath.h"
#include "runtime/whole.h"

namespace eg {

World::World(const Registry& registry, Platform& platform, std::uint64_t seed)
    : registry_(registry), platform_(platform), random_(seed) {
  kinds_ = static_cast<std::size_t>(registry.kindCount());
  liveCount_.assign(kinds_, 0);
  isa_.assign(kinds_ * kinds_, 0);
  for (std::size_t g = 0; g < kinds_; ++g)
    for (KindId m : registry.kindInfo(static_cast<KindId>(g)).members)
      isa_[static_cast<std::size_t>(m) * kinds_ + g] = 1;
  for (const PathInfo& p : registry.paths().all()) {
    std::vector<double> cum{0};
    for (std::size_t i = 1; i < p.points.size(); ++i)
      cum.push_back(cum.back() + dm::hypot(p.points[i].first - p.points[i - 1].first,
                                           p.points[i].second - p.points[i - 1].second));
    pathLengths_.push_back(std::move(cum));
  }
}

World::~World() = default;

// ---------------------------------------------------------------- rooms

void World::startRoom(std::string_view name) {
  nextRoom_ = std::string(name);
  applyRoomChange();
}

void World::gotoRoom(std::string_view name) {
  if (!registry_.findRoom(name)) return;  // unknown rooms are caught by the registry checks
  nextRoom_ = std::string(name);
}

void World::restartRoom() {
  if (room_) nextRoom_ = room_->name;
}

void World::applyRoomChange() {
  if (!nextRoom_) return;
  const RoomDef* next = registry_.findRoom(*nextRoom_);
  nextRoom_.reset();
  if (!next) return;
  // Leaving a room ends its instances without their removal handlers.
  for (auto* list : {&all_, &pending_})
    for (auto& inst : *list) inst->alive_ = false;
  drawOrder_.clear();
  all_.clear();
  pending_.clear();
  std::fill(liveCount_.begin(), liveCount_.end(), 0);
  room_ = &registry_.resolveRoom(*next, *this);
  keeper_ = grabber_ = 0;
  grabAreas_.clear();
  viewX = viewY = 0;
  background = Background{};
  if (!room_->background.empty()) background.sprite = registry_.sprites().find(room_->background);
  for (const RoomPlacement& p : room_->placements) create(p.kind, p.x, p.y);
  join();
}

// ---------------------------------------------------------------- instances

Instance* World::create(KindId kind, double x, double y) {
  if (kind < 0 || kind >= static_cast<KindId>(kinds_)) return nullptr;
  const KindInfo& info = registry_.kindInfo(kind);
  if (!info.factory) return nullptr;
  std::unique_ptr<Instance> inst = info.factory();
  inst->world_ = this;
  inst->kind_ = kind;
  inst->id_ = nextId_++;
  inst->x = inst->xprevious = x;
  inst->y = inst->yprevious = y;
  inst->sprite = info.sprite;
  inst->depth = info.depth;
  Instance* raw = inst.get();
  pending_.push_back(std::move(inst));
  ++liveCount_[static_cast<std::size_t>(kind)];
  raw->onCreate();
  return raw;
}

Instance* World::create(std::string_view kind, double x, double y) {
  return create(registry_.kindId(kind), x, y);
}

void World::onDestroyed(Instance& inst) { --liveCount_[static_cast<std::size_t>(inst.kind_)]; }

int World::count(KindId kindOrGroup) const {
  if (kindOrGroup < 0) return 0;
  int n = 0;
  for (KindId m : registry_.kindInfo(kindOrGroup).members)
    n += liveCount_[static_cast<std::size_t>(m)];
  return n;
}

Instance* World::first(KindId kindOrGroup) const {
  Instance* found = nullptr;
  each(kindOrGroup, [&](Instance& i) {
    if (!found) found = &i;
  });
  return found;
}

Instance* World::find(std::uint64_t id) const {
  for (const auto* list : {&all_, &pending_})
    for (const auto& inst : *list)
      if (inst->id_ == id) return inst->alive_ ? inst.get() : nullptr;
  return nullptr;
}

void World::destroyAll(KindId kindOrGroup) {
  std::vector<Instance*> doomed;
  each(kindOrGroup, [&](Instance& i) { doomed.push_back(&i); });
  for (Instance* i : doomed) i->destroy();
}

void World::collideNow(Instance& inst) {
  if (!inst.alive_ || !inst.hasHitBox()) return;
  const Box mine = inst.bbox();
  const std::vector<Instance*> others = live();
  for (const auto& c : registry_.kindInfo(inst.kind_).collisions)
    for (Instance* other : others)
      if (other != &inst && inst.alive_ && other->alive_ && isA(other->kind_, c.target) &&
          other->hasHitBox() && other->bbox().overlaps(mine))
        c.handler(inst, *other);
  for (Instance* other : others) {
    if (other == &inst || !other->alive_) continue;
    for (const auto& c : registry_.kindInfo(other->kind_).collisions)
      if (inst.alive_ && other->alive_ && isA(inst.kind_, c.target) && other->hasHitBox() &&
          other->bbox().overlaps(mine))
        c.handler(*other, inst);
  }
}

std::vector<Instance*> World::live() const {
  std::vector<Instance*> out;
  for (const auto* list : {&all_, &pending_})
    for (const auto& inst : *list)
      if (inst->alive_) out.push_back(inst.get());
  return out;
}

void World::join() {
  if (pending_.empty()) return;
  // A handler may create while we move: take the list out first.
  std::vector<std::unique_ptr<Instance>> joining;
  joining.swap(pending_);
  for (auto& inst : joining) all_.push_back(std::move(inst));
}

void World::compact() {
  // The draw order holds plain pointers: drop the dead before they are freed.
  std::erase_if(drawOrder_, [](const DrawKey& k) { return !k.inst->alive_; });
  std::erase_if(all_, [](const std::unique_ptr<Instance>& i) { return !i->alive_; });
}

void World::freeze(Instance& keeper) { keeper_ = keeper.id_; }

void World::addGrabArea(Box area, const Instance& owner) {
  grabAreas_.push_back({area, owner.id_});
}

void World::removeGrabAreas(const Instance& owner) {
  std::erase_if(grabAreas_, [&](const GrabArea& g) { return g.owner == owner.id_; });
}

void World::addKeyArea(Box area, int code) {
  for (const KeyArea& k : keyAreas_)
    if (k.code == code && k.area.left == area.left && k.area.top == area.top &&
        k.area.right == area.right && k.area.bottom == area.bottom)
      return;
  keyAreas_.push_back({area, code});
}

double World::pathLength(int path) const {
  if (path < 0 || static_cast<std::size_t>(path) >= pathLengths_.size()) return 0;
  return pathLengths_[static_cast<std::size_t>(path)].back();
}

void World::pathPoint(int path, double distance, double& px, double& py) const {
  const auto& pts = registry_.paths()[path].points;
  const auto& cum = pathLengths_[static_cast<std::size_t>(path)];
  auto it = std::upper_bound(cum.begin(), cum.end(), distance);
  std::size_t i = it == cum.begin() ? 0 : static_cast<std::size_t>(it - cum.begin()) - 1;
  if (i + 1 >= pts.size()) {
    px = pts.back().first;
    py = pts.back().second;
    return;
  }
  const double seg = cum[i + 1] - cum[i];
  const double t = seg > 0 ? (distance - cum[i]) / seg : 0;
  px = pts[i].first + (pts[i + 1].first - pts[i].first) * t;
  py = pts[i].second + (pts[i + 1].second - pts[i].second) * t;
}

// ---------------------------------------------------------------- the frame

void World::frame(const FrameInput& input) {
  if (!room_ || quit_) return;
  ++frames_;
  input_ = input;
  if (keeper_) {
    runFrozen(input);
    return;
  }
  join();  // created between frames (by a script or a test): counts from this frame
  runTimers();
  join();
  runInput(input);
  join();
  runSteps();
  join();
  runMotion();
  join();
  runCollisions();
  join();
  runDraw();
  join();
  compact();
  applyRoomChange();
}

void World::runTimers() {
  // Count every timer down first, then fire the ones that ran out, so a timer
  // armed by another handler in this phase is not counted down in it.
  struct Due {
    Instance* inst;
    int timer;
  };
  std::vector<Due> due;
  for (auto& inst : all_) {
    if (!inst->alive_) continue;
    for (int t = 0; t < kTimerCount; ++t) {
      int& c = inst->timers_[static_cast<std::size_t>(t)];
      if (c > 0 && --c == 0) due.push_back({inst.get(), t});
    }
  }
  for (const Due& d : due) {
    int& c = d.inst->timers_[static_cast<std::size_t>(d.timer)];
    if (!d.inst->alive_ || c != 0) continue;  // re-armed or disarmed meanwhile
    c = -1;
    d.inst->onTimer(d.timer);
  }
}

void World::deliver(Instance& to, const FrameInput& in) {
  const double rx = viewX + in.x, ry = viewY + in.y;
  const auto under = [&] { return to.alive_ && to.hasHitBox() && to.bbox().contains(rx, ry); };
  if (in.pressed) {
    if (under()) to.onPressOn();
    if (to.alive_) to.onPress();
  }
  if (to.alive_ && (in.pointerDown || (in.pressed && in.released))) to.onHeld();
  if (in.released) {
    if (under()) to.onReleaseOn();
    if (to.alive_) to.onRelease();
  }
}

void World::runFrozen(const FrameInput& in) {
  join();
  Instance* keeper = find(keeper_);
  if (!keeper) {
    keeper_ = 0;
  } else {
    for (int code : in.keysPressed)
      if (keeper->alive_) keeper->onKeyPress(code);
    for (int code : in.keysReleased)
      if (keeper->alive_) keeper->onKeyRelease(code);
    deliver(*keeper, in);
    if (keeper->alive_) keeper->onStep();
  }
  join();
  runDraw();
  join();
  compact();
  applyRoomChange();
}

void World::runInput(const FrameInput& in) {
  if (in.pressed && !grabber_)
    for (const GrabArea& g : grabAreas_)
      if (g.area.contains(in.x, in.y) && find(g.owner)) {
        grabber_ = g.owner;
        break;
      }
  if (grabber_) {
    // The gesture belongs to the grab area's owner alone.
    for (int code : in.keysPressed) dispatch([&](Instance& i) { i.onKeyPress(code); });
    for (int code : in.keysReleased) dispatch([&](Instance& i) { i.onKeyRelease(code); });
    if (Instance* owner = find(grabber_)) deliver(*owner, in);
    if (in.released) grabber_ = 0;
    return;
  }
  for (int code : in.keysPressed) dispatch([&](Instance& i) { i.onKeyPress(code); });
  for (int code : in.keysReleased) dispatch([&](Instance& i) { i.onKeyRelease(code); });
  const double rx = viewX + in.x, ry = viewY + in.y;
  const auto under = [&](Instance& i) { return i.hasHitBox() && i.bbox().contains(rx, ry); };
  if (in.pressed) {
    for (const KeyArea& k : keyAreas_)
      if (k.area.contains(in.x, in.y)) {
        areaKeysDown_.push_back(k.code);
        dispatch([&](Instance& i) { i.onKeyPress(k.code); });
      }
    dispatch([&](Instance& i) {
      if (under(i)) i.onPressOn();
    });
    dispatch([&](Instance& i) { i.onPress(); });
  }
  if (in.pointerDown || (in.pressed && in.released)) dispatch([&](Instance& i) { i.onHeld(); });
  if (in.released) {
    dispatch([&](Instance& i) {
      if (under(i)) i.onReleaseOn();
    });
    dispatch([&](Instance& i) { i.onRelease(); });
    std::vector<int> up;
    up.swap(areaKeysDown_);
    for (int code : up) dispatch([&](Instance& i) { i.onKeyRelease(code); });
  }
}

void World::runSteps() {
  dispatch([](Instance& i) { i.onStep(); });
}

void World::runMotion() {
  const auto& sprites = registry_.sprites();
  dispatch([&](Instance& i) {
    i.xprevious = i.x;
    i.yprevious = i.y;
    if (i.path_ >= 0) {
      const double len = pathLength(i.path_);
      const auto& pts = registry_.paths()[i.path_].points;
      i.pathPos_ += i.pathSpeed_;
      // At the end the path runs again from where the instance is now: every
      // whole lap moves the origin by the path's end-to-start offset. In
      // constant time, however many laps one frame covers.
      if (!std::isfinite(i.pathPos_)) i.pathPos_ = 0;
      if (i.pathPos_ >= len) {
        const double laps = std::floor(i.pathPos_ / len);
        i.pathOriginX_ += laps * (pts.back().first - pts.front().first);
        i.pathOriginY_ += laps * (pts.back().second - pts.front().second);
        i.pathPos_ -= laps * len;
        // Rounding may leave the position a hair outside one lap.
        if (i.pathPos_ >= len || i.pathPos_ < 0) i.pathPos_ = 0;
      }
      double px, py;
      pathPoint(i.path_, i.pathPos_, px, py);
      i.x = i.pathOriginX_ + px - pts.front().first;
      i.y = i.pathOriginY_ + py - pts.front().second;
    } else {
      i.x += i.hspeed;
      i.y += i.vspeed;
    }
    if (i.imageSpeed != 0 && i.sprite >= 0) {
      const int frames = sprites[i.sprite].frames;
      i.imageIndex += i.imageSpeed;
      if (frames > 0 && (i.imageIndex >= frames || i.imageIndex < 0))
        i.imageIndex = std::fmod(std::fmod(i.imageIndex, frames) + frames, frames);
    }
  });
}

void World::runCollisions() {
  pairs_.clear();
  // Partners of each target are bucketed by the left edge of their hit box
  // into vertical strips of the room (a counting sort, linear in their
  // number); a query scans only the strips its own box can reach.
  constexpr double kStrip = 128;
  const int strips = std::max(1, static_cast<int>(std::ceil(room_->width / kStrip)) + 2);
  const auto stripOf = [&](double x) {
    return std::clamp(flooredInt(x / kStrip), -1, strips - 2) + 1;
  };
  struct Entry {
    Box box;
    Instance* inst;
  };
  struct Partners {
    KindId target;
    std::vector<Entry> entries;  // bucketed by strip
    std::vector<int> start;      // first entry of each strip, plus the end
    double maxWidth = 0;
  };
  std::vector<Partners> partners;
  std::vector<Entry> scratch;
  const auto partnersOf = [&](KindId target) -> Partners& {
    for (auto& p : partners)
      if (p.target == target) return p;
    Partners& p = partners.emplace_back();
    p.target = target;
    scratch.clear();
    p.start.assign(static_cast<std::size_t>(strips) + 1, 0);
    for (std::size_t i = 0; i < all_.size(); ++i) {
      Instance* inst = all_[i].get();
      if (!inst->alive_ || !inst->hasHitBox() || !isA(inst->kind_, target)) continue;
      const Box b = boxes_[i];
      scratch.push_back({b, inst});
      p.maxWidth = std::max(p.maxWidth, b.right - b.left);
      ++p.start[static_cast<std::size_t>(stripOf(b.left)) + 1];
    }
    for (int i = 0; i < strips; ++i)
      p.start[static_cast<std::size_t>(i) + 1] += p.start[static_cast<std::size_t>(i)];
    p.entries.resize(scratch.size());
    std::vector<int> fill(p.start.begin(), p.start.end() - 1);
    for (const Entry& e : scratch)
      p.entries[static_cast<std::size_t>(fill[static_cast<std::size_t>(stripOf(e.box.left))]++)] =
          e;
    return p;
  };
  // One pass over every instance: hit boxes, the instances that test for
  // collisions, and which of them begin to touch or leave the room.
  const double w = room_->width, h = room_->height;
  boxes_.resize(all_.size());
  queriers_.clear();
  edgeEvents_.clear();
  for (std::size_t i = 0; i < all_.size(); ++i) {
    Instance& inst = *all_[i];
    if (!inst.alive_ || !inst.hasHitBox()) continue;
    const Box b = boxes_[i] = inst.bbox();
    if (!registry_.kindInfo(inst.kind_).collisions.empty()) queriers_.push_back(i);
    const bool outside = b.right < 0 || b.left > w || b.bottom < 0 || b.top > h;
    const bool touching = !outside && (b.left < 0 || b.right > w || b.top < 0 || b.bottom > h);
    const bool edge = touching && !inst.touchingEdge_, leave = outside && !inst.outside_;
    inst.touchingEdge_ = touching;
    inst.outside_ = outside;
    if (edge || leave) edgeEvents_.push_back({&inst, edge, leave});
  }
  for (const std::size_t i : queriers_) {
    Instance* inst = all_[i].get();
    if (!inst->alive_) continue;
    const KindInfo& info = registry_.kindInfo(inst->kind_);
    const Box mine = boxes_[i];
    for (const auto& c : info.collisions) {
      Partners& p = partnersOf(c.target);
      if (p.entries.empty()) continue;
      const int last = stripOf(mine.right);
      for (int strip = stripOf(mine.left - p.maxWidth); strip <= last; ++strip) {
        const int end = p.start[static_cast<std::size_t>(strip) + 1];
        for (int e = p.start[static_cast<std::size_t>(strip)]; e < end; ++e) {
          const Entry& other = p.entries[static_cast<std::size_t>(e)];
          if (other.inst != inst && other.box.overlaps(mine))
            pairs_.push_back({inst, other.inst, &c.handler});
        }
      }
    }
  }
  for (const Pair& p : pairs_)
    if (p.self->alive_ && p.other->alive_) (*p.handler)(*p.self, *p.other);

  // Room edge and leaving the room, each raised when it begins, from the hit
  // boxes after this frame's movement.
  for (const EdgeEvent& e : edgeEvents_) {
    if (e.edge && e.inst->alive_) e.inst->onRoomEdge();
    if (e.leave && e.inst->alive_) e.inst->onLeaveRoom();
  }
}

void World::runDraw() {
  canvas_.clear();
  canvas_.setOwner(0);
  if (background.sprite >= 0) {
    canvas_.setLayer(Layer::Background);
    canvas_.sprite(background.sprite, 0, background.x, background.y);
  }
  if (!keeper_) background.y += background.vspeed;
  // The draw order of the last frame is nearly right for this one (depths
  // change little from frame to frame), so keep it and mend it with an
  // insertion sort over contiguous keys: close to linear. Higher depth first;
  // equal depths keep creation order.
  std::erase_if(drawOrder_, [](const DrawKey& k) { return !k.inst->visible; });
  const std::size_t known = drawOrder_.size();
  for (auto& inst : all_) {
    const bool drawn = inst->alive_ && inst->visible;
    if (drawn && !inst->inDrawOrder_) drawOrder_.push_back({0, inst->id_, inst.get()});
    inst->inDrawOrder_ = drawn;
  }
  for (DrawKey& k : drawOrder_) k.depth = k.inst->depth;
  const auto before = [](const DrawKey& a, const DrawKey& b) {
    return a.depth > b.depth || (a.depth == b.depth && a.id < b.id);
  };
  if (drawOrder_.size() - known > drawOrder_.size() / 8 + 16) {
    std::sort(drawOrder_.begin(), drawOrder_.end(), before);
  } else {
    for (std::size_t i = 1; i < drawOrder_.size(); ++i) {
      const DrawKey item = drawOrder_[i];
      std::size_t j = i;
      for (; j > 0 && before(item, drawOrder_[j - 1]); --j) drawOrder_[j] = drawOrder_[j - 1];
      drawOrder_[j] = item;
    }
  }
  canvas_.setLayer(Layer::World);
  screenDrawers_.clear();
  for (const DrawKey& k : drawOrder_) {
    if (!k.inst->alive_) continue;
    canvas_.setOwner(k.inst->id_);
    k.inst->onDraw(canvas_);
    if (registry_.kindInfo(k.inst->kind_).drawsScreen) screenDrawers_.push_back(k.inst);
  }
  canvas_.setLayer(Layer::Screen);
  for (Instance* i : screenDrawers_)
    if (i->alive_) {
      canvas_.setOwner(i->id_);
      i->onDrawScreen(canvas_);
    }
  canvas_.setOwner(0);
}

}  // namespace eg
