#pragma once
// What the game is made of: object kinds (with their parent groups, default
// pictures, depths and collision partners), rooms, sprites, fonts, sounds and
// paths. Built once at start; the world only reads it.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/assets.h"
#include "runtime/instance.h"

namespace eg {

struct RoomPlacement {
  std::string kind;
  double x = 0, y = 0;
};

struct RoomDef {
  std::string name;
  double width = kScreenWidth, height = kScreenHeight;
  std::string background;  // sprite name, may be empty
  Colour clearColour{40, 60, 40};
  std::vector<RoomPlacement> placements;
};

class World;

// Picks, at each start of a room, the layout it opens with: one of the room's
// variants, or nullptr for the room as registered. The game installs it; the
// runtime knows nothing of what decides.
using RoomResolver = std::function<const RoomDef*(const RoomDef& room, const World& world)>;

using CollisionHandler = std::function<void(Instance& self, Instance& other)>;

// Steps the instances of list[i, n) from i on while they are of kind `kind`
// (each made as a T by its kind, so T's step is called directly), and
// returns where the run ends.
using StepRun = std::size_t (*)(const std::unique_ptr<Instance>* list, std::size_t i, std::size_t n,
                                KindId kind);
template <class T>
std::size_t stepRun(const std::unique_ptr<Instance>* list, std::size_t i, std::size_t n,
                    KindId kind) {
  for (; i < n && list[i]->kind() == kind; ++i) {
#if defined(__GNUC__) || defined(__clang__)
    // The line of the kind's own fields, a few instances ahead. The first
    // two are left to the processor, which reaches them early enough by
    // itself: asking for them as well measured slower.
    if (i + 8 < n)
      __builtin_prefetch(reinterpret_cast<const char*>(list[i + 8].get()) +
                         sizeof(Instance) / 64 * 64);
#endif
    if (list[i]->alive()) static_cast<T&>(*list[i]).T::onStep();
  }
  return i;
}

// Steps one instance made as a T by its kind.
template <class T>
void stepOne(Instance& inst) {
  static_cast<T&>(inst).T::onStep();
}

struct KindInfo {
  std::string name;
  std::string parentName;
  KindId parent = -1;
  std::string spriteName;
  int sprite = -1;
  double depth = 0;
  std::function<std::unique_ptr<Instance>()> factory;  // null for pure groups
  struct Collision {
    std::string targetName;
    KindId target = -1;
    CollisionHandler handler;
  };
  std::vector<Collision> collisions;
  std::vector<KindId> members;           // itself and every kind below it
  bool drawsScreen = true;               // has a screen-layer handler (true when unknown)
  bool drawsSelf = false;                // keeps the default world drawing (false when unknown)
  bool steps = true;                     // has a step handler (true when unknown)
  StepRun stepRun = nullptr;             // null when the kind's instances may be of any class
  void (*stepOne)(Instance&) = nullptr;  // the same, for one instance
  // Its step reads and changes only its own instance and the world's view,
  // generator and creation (it may create instances and remove itself, and
  // so may the handlers it runs): see KindBuilder::stepsAlone.
  bool stepsAlone = false;
};

class Registry;

// Fluent setter returned by Registry::kind<T>().
class KindBuilder {
 public:
  KindBuilder(Registry& r, KindId id) : reg_(r), id_(id) {}
  KindBuilder& sprite(std::string name);
  KindBuilder& depth(double d);
  KindBuilder& parent(std::string group);
  template <class Self, class Other = Instance>
  KindBuilder& collide(std::string target, void (Self::*fn)(Other&)) {
    return collideWith(std::move(target), [fn](Instance& a, Instance& b) {
      (static_cast<Self&>(a).*fn)(static_cast<Other&>(b));
    });
  }
  KindBuilder& collideWith(std::string target, CollisionHandler h);
  // Declares that the kind's step reads and changes nothing of any other
  // instance (it may create instances and remove its own). When every
  // kind of a registry that steps says so, the world moves each instance
  // right after its step, in one pass over them instead of two: no step can
  // tell, as none sees another instance move.
  KindBuilder& stepsAlone();

 private:
  Registry& reg_;
  KindId id_;
};

class Registry {
 public:
  template <class T>
  KindBuilder kind(std::string name) {
    KindBuilder b = addKind(std::move(name), [] { return std::unique_ptr<Instance>(new T()); });
    // Kinds that keep the empty screen-layer handler are left out of that pass.
    kinds_.back().drawsScreen =
        !std::is_same_v<decltype(&T::onDrawScreen), void (Instance::*)(Canvas&)>;
    kinds_.back().drawsSelf = std::is_same_v<decltype(&T::onDraw), void (Instance::*)(Canvas&)>;
    kinds_.back().steps = !std::is_same_v<decltype(&T::onStep), void (Instance::*)()>;
    kinds_.back().stepRun = &eg::stepRun<T>;
    kinds_.back().stepOne = &eg::stepOne<T>;
    return b;
  }
  // A group: a parent kind with no instances of its own.
  KindBuilder group(std::string name) { return addKind(std::move(name), nullptr); }
  KindBuilder addKind(std::string name, std::function<std::unique_ptr<Instance>()> factory);

  RoomDef& room(std::string name, double width = kScreenWidth, double height = kScreenHeight);
  // Another layout of room `name`, which only the resolver hands out; it
  // carries the room's name, so a restart starts the room (and asks) again.
  RoomDef& roomVariant(std::string name, double width, double height);
  void setRoomResolver(RoomResolver resolver) { resolver_ = std::move(resolver); }
  // The layout room `room` opens with in `world` now.
  const RoomDef& resolveRoom(const RoomDef& room, const World& world) const;
  int sprite(SpriteInfo info) { return sprites_.add(std::move(info)); }
  int font(FontInfo info) { return fonts_.add(std::move(info)); }
  int sound(SoundInfo info) { return sounds_.add(std::move(info)); }
  int path(PathInfo info) { return paths_.add(std::move(info)); }

  // Resolve names (parents, sprites, collision targets) once everything is
  // registered. Throws std::runtime_error naming what is missing.
  void finalise();

  KindId kindId(std::string_view name) const;
  const KindInfo& kindInfo(KindId id) const { return kinds_[static_cast<std::size_t>(id)]; }
  KindInfo& kindInfo(KindId id) { return kinds_[static_cast<std::size_t>(id)]; }
  int kindCount() const { return static_cast<int>(kinds_.size()); }
  const RoomDef* findRoom(std::string_view name) const;
  const std::vector<RoomDef>& rooms() const { return rooms_; }

  const NamedTable<SpriteInfo>& sprites() const { return sprites_; }
  NamedTable<SpriteInfo>& sprites() { return sprites_; }
  const NamedTable<FontInfo>& fonts() const { return fonts_; }
  const NamedTable<SoundInfo>& sounds() const { return sounds_; }
  const NamedTable<PathInfo>& paths() const { return paths_; }

 private:
  std::vector<KindInfo> kinds_;
  NameMap<KindId> kindIndex_;
  std::vector<RoomDef> rooms_;
  std::deque<RoomDef> variants_;  // stable addresses: the resolver hands them out
  RoomResolver resolver_;
  NamedTable<SpriteInfo> sprites_;
  NamedTable<FontInfo> fonts_;
  NamedTable<SoundInfo> sounds_;
  NamedTable<PathInfo> paths_;
};

}  // namespace eg
