#include "runtime/world.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/detmath.h"
#include "runtime/whole.h"

namespace eg {
namespace {

// The collision phase's vertical strips of the room are kStripWidth units
// wide: an edge at x lies in strip floor(x / kStripWidth) + 1, clamped to
// 0 .. last + 1 (every edge left of the room in strip 0, every edge right of
// it in the last; NaN in strip 0, as its box meets nothing). The width is a
// power of two, so the product by its reciprocal is exactly the quotient,
// and truncation is the floor once it is not negative. No branch: a busy
// field has many boxes about the room's edges.
constexpr double kStripWidth = 128;
// Strips 1 .. this one lie within the room.
inline int lastStripOf(const RoomDef& room) {
  return std::max(0, static_cast<int>(std::ceil(room.width / kStripWidth)));
}

// Where a hit box lies against the room, as an instance remembers it.
constexpr std::uint8_t kInside = 0, kTouching = 1, kOutside = 2;

// The motion pass's work on both axes at once where the machine has two-lane
// doubles: the same operations as the plain code below, so the same bits.
// The pairs lie side by side in memory (x and y, the scales, a box's
// corners).
#if defined(__SSE2__)
// Instance::bbox, with the sprite's hit box (less its origin) at hand, and
// the strips of its left and right edges.
inline Box boxAt(const Instance& inst, const Box& hit, double lastStrip, StripSpan& span) {
  const __m128d at = _mm_set_pd(inst.y, inst.x);
  const __m128d scale = _mm_set_pd(inst.yscale, inst.xscale);
  const __m128d near = _mm_add_pd(at, _mm_mul_pd(_mm_loadu_pd(&hit.left), scale));
  const __m128d far = _mm_add_pd(at, _mm_mul_pd(_mm_loadu_pd(&hit.right), scale));
  // std::min(near, far) is far < near ? far : near, as _mm_min_pd(far, near);
  // std::max(near, far) is near < far ? far : near, as _mm_max_pd(far, near).
  const __m128d low = _mm_min_pd(far, near), high = _mm_max_pd(far, near);
  Box b;
  _mm_storeu_pd(&b.left, low);
  _mm_storeu_pd(&b.right, high);
  const __m128d zero = _mm_setzero_pd();
  const __m128d q = _mm_mul_pd(_mm_unpacklo_pd(low, high), _mm_set1_pd(1.0 / kStripWidth));
  // maxpd gives its second operand for NaN; one more where not negative
  // (the comparison's 64-bit lanes, as 32-bit -1s).
  const __m128d within = _mm_min_pd(_mm_max_pd(q, zero), _mm_set1_pd(lastStrip));
  const __m128i up =
      _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(q, zero)), _MM_SHUFFLE(3, 1, 2, 0));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&span), _mm_sub_epi32(_mm_cvttpd_epi32(within), up));
  return b;
}
// Box::overlaps without a branch for each edge.
inline bool overlapping(const Box& a, const Box& b) {
  const __m128d near = _mm_cmple_pd(_mm_loadu_pd(&a.left), _mm_loadu_pd(&b.right));
  const __m128d far = _mm_cmple_pd(_mm_loadu_pd(&b.left), _mm_loadu_pd(&a.right));
  return _mm_movemask_pd(_mm_and_pd(near, far)) == 3;
}
// A bit for each of 64 flags (0 or 1).
inline std::uint64_t flagBits(const std::array<std::uint8_t, 64>& flags) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags.data() + 16 * i));
    bits |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(f, _mm_setzero_si128())))
            << (16 * i);
  }
  return bits;
}
// Where a box lies against a room of w x h: wholly outside it, across one
// of its edges, or inside (a NaN box is inside: it meets no edge).
inline std::uint8_t roomState(const Box& b, double w, double h) {
  const __m128d low = _mm_loadu_pd(&b.left), high = _mm_loadu_pd(&b.right);
  const __m128d zero = _mm_setzero_pd(), size = _mm_set_pd(h, w);
  const int outside = _mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(high, zero), _mm_cmpgt_pd(low, size)));
  const int across = _mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(low, zero), _mm_cmpgt_pd(high, size)));
  return outside ? kOutside : across ? kTouching : kInside;
}
#else
inline Box boxAt(const Instance& inst, const Box& hit, double lastStrip, StripSpan& span) {
  const double l = inst.x + hit.left * inst.xscale, r = inst.x + hit.right * inst.xscale;
  const double t = inst.y + hit.top * inst.yscale, bt = inst.y + hit.bottom * inst.yscale;
  const Box b{std::min(l, r), std::min(t, bt), std::max(l, r), std::max(t, bt)};
  const auto strip = [lastStrip](double x) {
    const double q = x * (1.0 / kStripWidth);
    return static_cast<int>(std::min(q > 0 ? q : 0.0, lastStrip)) + (q >= 0);
  };
  span = {strip(b.left), strip(b.right)};
  return b;
}
inline bool overlapping(const Box& a, const Box& b) { return a.overlaps(b); }
inline std::uint64_t flagBits(const std::array<std::uint8_t, 64>& flags) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < 64; ++i) bits |= std::uint64_t{flags[i]} << i;
  return bits;
}
inline std::uint8_t roomState(const Box& b, double w, double h) {
  const bool outside = (b.right < 0) | (b.left > w) | (b.bottom < 0) | (b.top > h);
  const bool across = (b.left < 0) | (b.right > w) | (b.top < 0) | (b.bottom > h);
  return outside ? kOutside : across ? kTouching : kInside;
}
#endif

// The box of an instance without one: it overlaps nothing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Box kNoBox{kNaN, kNaN, kNaN, kNaN};

}  // namespace

World::World(const Registry& registry, Platform& platform, std::uint64_t seed)
    : registry_(registry), platform_(platform), random_(seed) {
  kinds_ = static_cast<std::size_t>(registry.kindCount());
  liveCount_.assign(kinds_, 0);
  for (const SpriteInfo& sp : registry.sprites().all())
    sprites_.push_back({Box{sp.hitBox.left - sp.originX, sp.hitBox.top - sp.originY,
                            sp.hitBox.right - sp.originX, sp.hitBox.bottom - sp.originY},
                        sp.frames});
  for (std::size_t k = 0; k < kinds_; ++k) {
    const KindInfo& info = registry.kindInfo(static_cast<KindId>(k));
    kindFlags_.push_back(static_cast<std::uint8_t>((info.drawsSelf ? kDrawsSelf : 0) |
                                                   (info.drawsScreen ? kDrawsScreen : 0) |
                                                   (info.collisions.empty() ? 0 : kTests)));
  }
  fuseSteps_ = kinds_ > 0;
  for (std::size_t k = 0; k < kinds_; ++k) {
    const KindInfo& info = registry.kindInfo(static_cast<KindId>(k));
    const bool steps = info.factory && info.steps;
    if (steps && !(info.stepsAlone && info.stepOne)) fuseSteps_ = false;
    stepOne_.push_back(steps ? info.stepOne : nullptr);
  }
  // Room for a busy field in the scratch of the frame's phases, so that the
  // first busy frames need not grow them.
  for (auto* v : {&all_, &pending_, &removedLast_}) v->reserve(512);
  ids_.reserve(512);
  pairs_.reserve(512);
  // A busy hunt has over 512 timer entries pending at once (a re-armed
  // timer's old entry waits for its phase), a strike can meet more than 64
  // pairs in a frame, and such a frame's draw list holds hundreds of
  // commands.
  due_.reserve(1024);
  armings_.reserve(1024);
  edgeEvents_.reserve(64);  // rare, so the first would otherwise come in a busy frame
  queriers_.reserve(64);
  probes_.reserve(64);
  found_.reserve(256);
  dueKeys_.reserve(1024);
  canvas_.commands().reserve(1024);
  clearSchedule();
  moved_.reserve(512);
  drawOrder_.reserve(512);
  merged_.reserve(512);
  late_.reserve(64);
  setAside_.reserve(64);
  fresh_.reserve(512);
  hidden_.reserve(64);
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
  plainOrder_ = true;
  setAside_.clear();
  fresh_.clear();
  hidden_.clear();
  all_.clear();
  ids_.clear();
  clearSchedule();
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
  inst->flags_ = kindFlags_[static_cast<std::size_t>(kind)];
  Instance* raw = inst.get();
  pending_.push_back(std::move(inst));
  ++liveCount_[static_cast<std::size_t>(kind)];
  raw->onCreate();
  return raw;
}

Instance* World::create(std::string_view kind, double x, double y) {
  return create(registry_.kindId(kind), x, y);
}

World::Extra& World::extra(Instance& inst) {
  if (inst.extra_ < 0) {
    if (freeExtras_.empty()) {
      inst.extra_ = static_cast<std::int32_t>(extras_.size());
      extras_.emplace_back();
    } else {
      inst.extra_ = freeExtras_.back();
      freeExtras_.pop_back();
      extras_[static_cast<std::size_t>(inst.extra_)] = Extra{};
    }
  }
  return extras_[static_cast<std::size_t>(inst.extra_)];
}

bool Instance::due(int timer, std::int64_t phase) const {
  return (armed_ >> timer & 1) &&
         world_->extras_[static_cast<std::size_t>(extra_)]
                 .timers[static_cast<std::size_t>(timer)] == static_cast<std::uint32_t>(phase);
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
  // Only the instances live now: removal handlers may create more (into
  // pending_, past the count taken here), and those stay.
  const std::size_t joined = all_.size(), waiting = pending_.size();
  for (std::size_t i = 0; i < joined; ++i)
    if (Instance* inst = all_[i].get(); inst->alive_ && isA(inst->kind_, kindOrGroup))
      inst->destroy();
  for (std::size_t i = 0; i < waiting; ++i)
    if (Instance* inst = pending_[i].get(); inst->alive_ && isA(inst->kind_, kindOrGroup))
      inst->destroy();
}

void World::collideNow(Instance& inst) {
  if (!inst.alive_ || !inst.hasHitBox()) return;
  const Box mine = inst.bbox();
  // The instances live now, in creation order, by index (handlers may create
  // more, past the counts taken here, and those are left out).
  const std::size_t joined = all_.size(), waiting = pending_.size();
  const auto eachOther = [&](auto&& f) {
    for (std::size_t i = 0; i < joined + waiting; ++i) {
      Instance* other = i < joined ? all_[i].get() : pending_[i - joined].get();
      if (other != &inst && other->alive_) f(*other);
    }
  };
  for (const auto& c : registry_.kindInfo(inst.kind_).collisions)
    eachOther([&](Instance& other) {
      if (inst.alive_ && other.alive_ && isA(other.kind_, c.target) && other.hasHitBox() &&
          other.bbox().overlaps(mine))
        c.handler(inst, other);
    });
  eachOther([&](Instance& other) {
    for (const auto& c : registry_.kindInfo(other.kind_).collisions)
      if (inst.alive_ && other.alive_ && isA(inst.kind_, c.target) && other.hasHitBox() &&
          other.bbox().overlaps(mine))
        c.handler(other, inst);
  });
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
  // Moving runs no handler, so nothing is created meanwhile; both lists keep
  // their storage for the next frame.
  for (const auto& inst : pending_) {
    ids_.push_back(inst->id_);
    fresh_.push_back(inst.get());
  }
  all_.insert(all_.end(), std::make_move_iterator(pending_.begin()),
              std::make_move_iterator(pending_.end()));
  pending_.clear();
}

void World::compact() {
  // Taken out of all_ by this frame's motion pass; this frame's drawing
  // pass has dropped their keys. The ones removed after the motion pass stay
  // in all_ until the next.
  removedLast_.clear();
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

void World::removeKeyArea(Box area, int code) {
  std::erase_if(keyAreas_, [&](const KeyArea& k) {
    return k.code == code && k.area.left == area.left && k.area.top == area.top &&
           k.area.right == area.right && k.area.bottom == area.bottom;
  });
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
  if (fuseSteps_) {
    runMotion(true);
  } else {
    runSteps();
    join();
    runMotion(false);
  }
  join();
  runCollisions();
  join();
  runDraw();
  join();
  compact();
  applyRoomChange();
}

std::int64_t World::schedule(const Instance& inst, int timer, int frames) {
  // Counted down from the next timer phase on: it fires in the frames-th.
  const std::int64_t phase = timerPhase_ + frames;
  std::int32_t e = freeArming_;
  if (e >= 0) {
    freeArming_ = armings_[static_cast<std::size_t>(e)].next;
  } else {
    e = static_cast<std::int32_t>(armings_.size());
    armings_.emplace_back();
    // Every entry may come due in one phase: the timer phase's scratch grows
    // with the entries, never in the phase itself.
    if (dueKeys_.capacity() < armings_.capacity()) {
      dueKeys_.reserve(armings_.capacity());
      due_.reserve(armings_.capacity());
    }
  }
  std::int32_t& slot = wheel_[static_cast<std::size_t>(phase) % kWheel];
  armings_[static_cast<std::size_t>(e)] = {
      phase, inst.id_ << kTimerBits | static_cast<unsigned>(timer), slot};
  slot = e;
  return phase;
}

void World::clearSchedule() {
  armings_.clear();
  wheel_.fill(-1);
  freeArming_ = -1;
}

Instance* World::joined(std::uint64_t id) const {
  // all_ is in creation order, which is the order of ids.
  const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
  if (it == ids_.end() || *it != id) return nullptr;
  Instance* inst = all_[static_cast<std::size_t>(it - ids_.begin())].get();
  return inst->alive_ ? inst : nullptr;
}

void World::runTimers() {
  // Every timer counts down at once, then the ones that ran out fire, so a
  // timer armed by another handler in this phase is not counted down in it.
  ++timerPhase_;
  dueKeys_.clear();
  for (std::int32_t* link = &wheel_[static_cast<std::size_t>(timerPhase_) % kWheel]; *link >= 0;) {
    const std::int32_t e = *link;
    Arming& a = armings_[static_cast<std::size_t>(e)];
    if (a.phase != timerPhase_) {  // a later lap's
      link = &a.next;
      continue;
    }
    dueKeys_.push_back(a.idTimer);
    *link = a.next;
    a.next = freeArming_;
    freeArming_ = e;
  }
  // In creation order, then by timer.
  std::sort(dueKeys_.begin(), dueKeys_.end());
  due_.clear();
  for (const std::uint64_t key : dueKeys_) {
    const int timer = static_cast<int>(key & ((1u << kTimerBits) - 1));
    Instance* inst = joined(key >> kTimerBits);
    if (inst && inst->due(timer, timerPhase_)) due_.push_back({inst, timer});
  }
  // A handler never runs this phase again, so due_ stays put while they run.
  for (const Due& d : due_) {
    // Not if re-armed or disarmed meanwhile.
    if (!d.inst->alive_ || !d.inst->due(d.timer, timerPhase_)) continue;
    d.inst->disarm(d.timer);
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
    keysUp_.clear();
    keysUp_.swap(areaKeysDown_);
    for (int code : keysUp_) dispatch([&](Instance& i) { i.onKeyRelease(code); });
  }
}

void World::runSteps() {
  // In creation order, a run of instances of one kind at a time: a kind
  // without a step handler is passed over, and one registered by its class
  // has its step called directly.
  const std::unique_ptr<Instance>* const list = all_.data();
  const std::size_t n = all_.size();
  for (std::size_t i = 0; i < n;) {
    const KindId kind = list[i]->kind_;
    const KindInfo& info = registry_.kindInfo(kind);
    if (info.stepRun && info.steps) {
      i = info.stepRun(list, i, n, kind);
    } else if (!info.steps) {
      while (i < n && list[i]->kind_ == kind) ++i;
    } else {
      for (; i < n && list[i]->kind_ == kind; ++i)
        if (list[i]->alive_) list[i]->onStep();
    }
  }
}

void World::moveOnPath(Instance& i) {
  const double len = pathLength(i.path_);
  const auto& pts = registry_.paths()[i.path_].points;
  Extra& e = extras_[static_cast<std::size_t>(i.extra_)];
  e.pathPos += e.pathSpeed;
  // At the end the path runs again from where the instance is now: every
  // whole lap moves the origin by the path's end-to-start offset. In
  // constant time, however many laps one frame covers.
  if (!std::isfinite(e.pathPos)) e.pathPos = 0;
  if (e.pathPos >= len) {
    const double laps = std::floor(e.pathPos / len);
    e.pathOriginX += laps * (pts.back().first - pts.front().first);
    e.pathOriginY += laps * (pts.back().second - pts.front().second);
    e.pathPos -= laps * len;
    // Rounding may leave the position a hair outside one lap.
    if (e.pathPos >= len || e.pathPos < 0) e.pathPos = 0;
  }
  double px, py;
  pathPoint(i.path_, e.pathPos, px, py);
  i.x = e.pathOriginX + px - pts.front().first;
  i.y = e.pathOriginY + py - pts.front().second;
}

inline void World::move(Instance& i, const SpriteShape* sprites) {
  i.xprevious = i.x;
  i.yprevious = i.y;
  if (i.path_ >= 0) {
    moveOnPath(i);
  } else {
    i.x += i.hspeed;
    i.y += i.vspeed;
  }
  if (i.imageSpeed != 0 && i.sprite >= 0) {
    const int frames = sprites[i.sprite].frames;
    double& v = i.imageIndex;
    v += i.imageSpeed;
    if (frames == 1) {
      // The wrap below for one picture, without the division: the whole
      // part goes (exact; below 2 it is 1), and a negative fraction is
      // taken from 1.
      if (v >= 1) {
        v = v < 2 ? v - 1 : v - std::floor(v);
      } else if (v < 0) {
        const double t = (v - std::ceil(v)) + 1;
        v = t < 1 ? t : 0;
      }
    } else if (frames > 0 && (v >= frames || v < 0)) {
      v = std::fmod(std::fmod(v, frames) + frames, frames);
    }
  }
}

void World::runMotion(bool steps) {
  // One pass over every instance: it moves, and its hit box is taken for the
  // collision phase (no handler runs in between that could tell), with the
  // instances that test for collisions and which instances begin to touch or
  // leave the room. The removed leave all_ here (the pass reads every
  // instance in order anyway); they are freed at the end of the frame, as a
  // handler may still hold one until then.
  const std::size_t n = all_.size();
  boxes_.resize(n);
  spans_.resize(n);
  queriers_.clear();
  edgeEvents_.clear();
  std::size_t kept = steps ? motionPass<true>(0, 0) : motionPass<false>(0, 0);
  all_.resize(kept);
  ids_.resize(kept);
  if (steps && !pending_.empty()) {
    // What the steps made joins now and moves after every other, as it
    // would after a step phase of its own.
    join();
    boxes_.resize(all_.size());
    spans_.resize(all_.size());
    kept = motionPass<false>(kept, kept);
    all_.resize(kept);
    ids_.resize(kept);
  }
  boxes_.resize(kept);
  spans_.resize(kept);
}

template <bool Steps>
std::size_t World::motionPass(std::size_t from, std::size_t kept) {
  const double w = room_->width, h = room_->height;
  const double lastStrip = lastStripOf(*room_);
  // Only the steps run handlers here, and they only add to pending_: the
  // lists stay where they are.
  std::unique_ptr<Instance>* const list = all_.data();
  const std::size_t n = all_.size();
  std::uint64_t* const ids = ids_.data();
  Box* const boxes = boxes_.data();
  StripSpan* const spans = spans_.data();
  const SpriteShape* const sprites = sprites_.data();
  for (std::size_t j = from; j < n; ++j) {
    if (j + kAhead < n) prefetch(list[j + kAhead].get(), kMotionLines);
    Instance& inst = *list[j];
    if constexpr (Steps) {
      if (inst.alive_)
        if (void (*const step)(Instance&) = stepOne_[static_cast<std::size_t>(inst.kind_)]) {
          const double depth = inst.depth;
          step(inst);
          // A depth changed by the step is caught here, where the instance
          // is read anyway, so the drawing pass need not look for it.
          if (inst.depth != depth && (inst.flags_ & (kKeyed | kSetAside)) == kKeyed) {
            inst.flags_ |= kSetAside;
            setAside_.push_back(&inst);
          }
        }
    }
    if (!inst.alive_) {
      removedLast_.push_back(std::move(list[j]));
      continue;
    }
    // Its place in all_ (and boxes_) from now on. The place is empty (moved
    // from) or its own, so a swap moves it without a test.
    const std::size_t i = kept++;
    list[i].swap(list[j]);
    ids[i] = ids[j];
    move(inst, sprites);
    if (!inst.hasHitBox()) {
      boxes[i] = kNoBox;
      spans[i] = {0, 0};
      continue;
    }
    const Box b = boxes[i] = boxAt(inst, sprites[inst.sprite].hit, lastStrip, spans[i]);
    if (inst.flags_ & kTests) queriers_.push_back(i);
    // Worked out without a branch, as a busy field has boxes about the
    // room's edges and beyond among many inside; only a change (rare) takes
    // one. Touching and leaving are raised as they begin.
    const std::uint8_t state = roomState(b, w, h);
    if (state != inst.roomState_) {
      inst.roomState_ = state;
      if (state != kInside) edgeEvents_.push_back({&inst, state == kTouching, state == kOutside});
    }
  }
  return kept;
}

void World::findPairs() {
  // Every tester with one of its kind's collisions is a probe over the
  // vertical strips of the room from its box's left edge to its right. Two
  // boxes overlap only where their strips meet, so one pass along the boxes,
  // two table lookups each, tells which probes a box may meet: those whose
  // strips end at or after its first and begin at or before its last. The
  // pass takes up to 64 probes at once, a bit each; only the few boxes met
  // are tested. The pairs are then put in the order of the probes, then the
  // strip of the partner's left edge, then creation: testers in creation
  // order, each sweeping its strips left to right.
  const std::size_t n = boxes_.size();
  const auto strips = static_cast<std::size_t>(lastStripOf(*room_)) + 2;
  probes_.clear();
  for (const std::size_t i : queriers_) {
    const Instance& inst = *all_[i];
    for (const auto& c : registry_.kindInfo(inst.kind_).collisions)
      probes_.push_back({boxes_[i], i, c.target, spans_[i], &c.handler});
  }
  found_.clear();
  const Box* const boxes = boxes_.data();
  const StripSpan* const spans = spans_.data();
  for (std::size_t first = 0; first < probes_.size(); first += 64) {
    const std::size_t count = std::min<std::size_t>(64, probes_.size() - first);
    endsFrom_.assign(strips, 0);
    startsBy_.assign(strips, 0);
    for (std::size_t q = 0; q < count; ++q) {
      const Probe& probe = probes_[first + q];
      endsFrom_[static_cast<std::size_t>(probe.span.last)] |= std::uint64_t{1} << q;
      startsBy_[static_cast<std::size_t>(probe.span.first)] |= std::uint64_t{1} << q;
    }
    // endsFrom_[s]: the probes whose last strip is s or after; startsBy_[s]:
    // those whose first is s or before.
    for (std::size_t s = strips - 1; s-- > 0;) endsFrom_[s] |= endsFrom_[s + 1];
    for (std::size_t s = 1; s < strips; ++s) startsBy_[s] |= startsBy_[s - 1];
    // The boxes some probe may meet, 64 boxes at a time: a flag for each,
    // without a branch, then the boxes flagged.
    const std::uint64_t* const ends = endsFrom_.data();
    const std::uint64_t* const starts = startsBy_.data();
    for (std::size_t base = 0; base < n; base += 64) {
      const std::size_t end = std::min(n, base + 64);
      std::array<std::uint8_t, 64> flags{};
      for (std::size_t j = base; j < end; ++j)
        flags[j - base] = (ends[spans[j].first] & starts[spans[j].last]) != 0;
      for (std::uint64_t met = flagBits(flags); met; met &= met - 1) {
        const std::size_t j = base + static_cast<std::size_t>(std::countr_zero(met));
        const Box& b = boxes[j];
        const StripSpan span = spans[j];
        for (std::uint64_t bits = ends[span.first] & starts[span.last]; bits; bits &= bits - 1) {
          const std::size_t q = first + static_cast<std::size_t>(std::countr_zero(bits));
          const Probe& probe = probes_[q];
          if (overlapping(b, probe.box) && j != probe.tester && isA(all_[j]->kind_, probe.target))
            found_.push_back(
                {static_cast<std::uint32_t>(q), span.first, static_cast<std::uint32_t>(j)});
        }
      }
    }
  }
  // The pass found them in the order of partners within each probe, so a
  // stable sort by probe and strip alone gives the order. Many pairs are
  // sorted by counting (as many buckets as probes times strips), few by
  // comparison: the two give the same order, as no two pairs have the same
  // probe and partner.
  const std::size_t found = found_.size(), buckets = probes_.size() * strips;
  const auto pair = [&](const Found& f) {
    const Probe& probe = probes_[f.probe];
    return Pair{all_[probe.tester].get(), all_[f.partner].get(), probe.handler};
  };
  if (found >= 32 && buckets <= 8 * found) {
    bucketAt_.assign(buckets + 1, 0);
    const auto bucket = [strips](const Found& f) {
      return f.probe * strips + static_cast<std::size_t>(f.strip);
    };
    for (const Found& f : found_) ++bucketAt_[bucket(f) + 1];
    for (std::size_t k = 1; k <= buckets; ++k) bucketAt_[k] += bucketAt_[k - 1];
    pairs_.resize(found);
    for (const Found& f : found_) pairs_[bucketAt_[bucket(f)]++] = pair(f);
    return;
  }
  std::sort(found_.begin(), found_.end(), [](const Found& a, const Found& b) {
    return a.probe != b.probe   ? a.probe < b.probe
           : a.strip != b.strip ? a.strip < b.strip
                                : a.partner < b.partner;
  });
  for (const Found& f : found_) pairs_.push_back(pair(f));
}

void World::runCollisions() {
  pairs_.clear();
  if (!queriers_.empty()) findPairs();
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
  // The draw order of the last frame is nearly right for this one: keep the
  // keys whose depth did not change (still in order among themselves), sort
  // the moved and the new ones, and merge the two runs. Linear in the number
  // of instances plus k log k for the k that changed. Higher depth first;
  // equal depths keep creation order.
  // What changed: the hidden that show again and the newly joined get a key
  // (or wait among the hidden). The keys of the order whose instance lives,
  // shows and keeps its depth are kept; the removed and the hidden leave the
  // order, the moved are set aside for the merge.
  moved_.clear();
  bool plain = plainOrder_;
  const auto place = [&](Instance* inst) {
    if (inst->visible) {
      moved_.push_back({inst->depth, inst});
      inst->flags_ |= kKeyed;
      plain &= drawsPlainly(*inst);
    }
    return inst->visible;
  };
  const auto hide = [&](Instance* inst) {
    hidden_.push_back(inst);
    inst->flags_ &= static_cast<std::uint8_t>(~kKeyed);
  };
  std::erase_if(hidden_, [&](Instance* inst) { return !inst->alive_ || place(inst); });
  for (Instance* inst : fresh_)
    if (inst->alive_ && !place(inst)) hide(inst);
  fresh_.clear();
  // The keys the motion pass set aside (their old keys are passed over
  // below).
  for (Instance* inst : setAside_)
    if (inst->alive_ && !place(inst)) hide(inst);
  canvas_.setLayer(Layer::World);
  screenDrawers_.clear();
  if (plain) {
    // Every instance to draw keeps the default drawing, so no handler runs
    // until the order is drawn: the keys are checked as they are drawn, in
    // one walk. A key whose depth changed is set aside; if there are any,
    // the world layer is drawn again with them in their places (drawing
    // itself changes nothing, so twice is the same as once).
    const std::size_t mark = canvas_.commands().size();
    std::sort(moved_.begin(), moved_.end(), drawsBefore);
    late_.clear();
    drawPlainly();
    if (!late_.empty()) {
      canvas_.commands().resize(mark);
      drawOrder_.swap(merged_);
      moved_.swap(late_);
      std::sort(moved_.begin(), moved_.end(), drawsBefore);
      drawMerged();
    }
  } else {
    // One pass along the order (in sequence; its instances' first line
    // only) before any drawing handler runs.
    DrawKey* const order = drawOrder_.data();
    const std::size_t n = drawOrder_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kDrawAhead < n) prefetch(order[i + kDrawAhead].inst, 1);
      const DrawKey k = order[i];
      Instance* inst = k.inst;
      // Stored in any case (the place is its own or an earlier, free one),
      // kept only if it stays.
      order[kept] = k;
      if (!inst->alive_ || inst->flags_ & kSetAside) continue;
      if (inst->visible && inst->depth == k.depth)
        ++kept;
      else if (!place(inst))
        hide(inst);
    }
    drawOrder_.resize(kept);
    std::sort(moved_.begin(), moved_.end(), drawsBefore);
    drawMerged();
  }
  for (Instance* inst : setAside_) inst->flags_ &= static_cast<std::uint8_t>(~kSetAside);
  setAside_.clear();
  finishDraw();
}

inline std::size_t World::keptRunEnd(std::size_t from, std::size_t next) const {
  if (next == moved_.size()) return drawOrder_.size();
  return static_cast<std::size_t>(
      std::upper_bound(drawOrder_.begin() + static_cast<std::ptrdiff_t>(from), drawOrder_.end(),
                       moved_[next], drawsBefore) -
      drawOrder_.begin());
}

void World::drawPlainly() {
  // The merge of drawMerged below, over keys not yet checked: dropping some
  // of a sorted run leaves the rest where the merge would put them.
  const DrawKey* const keys = drawOrder_.data();
  const DrawKey* const movedKeys = moved_.data();
  const std::size_t keptEnd = drawOrder_.size(), movedEnd = moved_.size();
  merged_.resize(keptEnd + movedEnd);
  DrawKey* out = merged_.data();
  std::size_t a = 0, b = 0, end = keptRunEnd(0, 0);
  for (;;) {
    const DrawKey* k;
    if (a < end) {
      if (a + kDrawAhead < keptEnd) prefetch(keys[a + kDrawAhead].inst);
      k = &keys[a++];
      Instance& inst = *k->inst;
      if (!inst.alive_ || inst.flags_ & kSetAside) continue;
      if (!inst.visible) {
        hidden_.push_back(&inst);
        inst.flags_ &= static_cast<std::uint8_t>(~kKeyed);
        continue;
      }
      if (inst.depth != k->depth) {
        late_.push_back({inst.depth, &inst});
        continue;
      }
    } else if (b < movedEnd) {
      k = &movedKeys[b++];
      end = keptRunEnd(a, b);
    } else {
      break;
    }
    *out++ = *k;
    canvas_.setOwner(k->inst->id_);
    k->inst->drawSelf(canvas_);
  }
  merged_.resize(static_cast<std::size_t>(out - merged_.data()));
}

void World::drawMerged() {
  // The kept keys and the sorted moved ones are merged and drawn in one
  // walk; the merge reads only the keys, so what a drawing handler changes
  // cannot reorder this frame's drawing. Drawing handlers may create and
  // remove instances, but never touch these lists.
  const DrawKey* const keys = drawOrder_.data();
  const DrawKey* const movedKeys = moved_.data();
  const std::size_t keptEnd = drawOrder_.size(), movedEnd = moved_.size();
  merged_.resize(keptEnd + movedEnd);
  DrawKey* out = merged_.data();
  // The kept keys go in runs, each up to where the next moved key goes,
  // found by a binary search: the keys of a run are taken without a
  // comparison each.
  bool plain = true;
  std::size_t a = 0, b = 0, end = keptRunEnd(0, 0);
  for (;;) {
    const DrawKey* k;
    if (a < end) {
      if (a + kDrawAhead < keptEnd) prefetch(keys[a + kDrawAhead].inst);
      k = &keys[a++];
    } else if (b < movedEnd) {
      k = &movedKeys[b++];
      end = keptRunEnd(a, b);
    } else {
      break;
    }
    *out++ = *k;
    Instance& inst = *k->inst;
    plain &= drawsPlainly(inst);
    if (!inst.alive_) continue;
    canvas_.setOwner(inst.id_);
    const std::uint8_t mode = inst.flags_;
    if (mode & kDrawsSelf)
      inst.drawSelf(canvas_);
    else
      inst.onDraw(canvas_);
    if (mode & kDrawsScreen) screenDrawers_.push_back(&inst);
  }
  merged_.resize(static_cast<std::size_t>(out - merged_.data()));
  plainOrder_ = plain;
}

void World::finishDraw() {
  drawOrder_.swap(merged_);
  canvas_.setLayer(Layer::Screen);
  for (Instance* i : screenDrawers_)
    if (i->alive_) {
      canvas_.setOwner(i->id_);
      i->onDrawScreen(canvas_);
    }
  canvas_.setOwner(0);
}

}  // namespace eg
