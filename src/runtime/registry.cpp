/*
 * Collects kinds and rooms under their names, then turns those names into indices in one final
 * pass. Registration stores parents, pictures and collision partners as plain text, so a kind may
 * name another that is registered later. finalise() must therefore run after the last registration
 * and before parent, sprite, target or members are read. A name it cannot resolve ends in an
 * exception.
 */
#include "runtime/registry.h"

#include <stdexcept>

namespace eg {

// Looks the kind up by id on each call: a reference kept in the builder would dangle once a later
// kind makes the vector grow.
KindBuilder& KindBuilder::sprite(std::string name) {
  reg_.kindInfo(id_).spriteName = std::move(name);
  return *this;
}
KindBuilder& KindBuilder::depth(double d) {
  reg_.kindInfo(id_).depth = d;
  return *this;
}
KindBuilder& KindBuilder::parent(std::string group) {
  reg_.kindInfo(id_).parentName = std::move(group);
  return *this;
}
KindBuilder& KindBuilder::stepsAlone() {
  reg_.kindInfo(id_).stepsAlone = true;
  return *this;
}
KindBuilder& KindBuilder::collideWith(std::string target, CollisionHandler h) {
  reg_.kindInfo(id_).collisions.push_back({std::move(target), -1, std::move(h)});
  return *this;
}

// The id is the kind's index in kinds_, so it is taken before the append. Registry::kind() fills
// in kinds_.back() right after this returns, so the new kind must be the last element.
KindBuilder Registry::addKind(std::string name,
                              std::function<std::unique_ptr<Instance>()> factory) {
  if (kindIndex_.count(name)) throw std::runtime_error("kind registered twice: " + name);
  const KindId id = static_cast<KindId>(kinds_.size());
  kindIndex_.emplace(name, id);
  KindInfo& k = kinds_.emplace_back();
  k.name = std::move(name);
  k.factory = std::move(factory);
  return KindBuilder(*this, id);
}

// The reference holds only until the next call, which may move the elements of rooms_.
RoomDef& Registry::room(std::string name, double width, double height) {
  for (auto& r : rooms_)
    if (r.name == name) throw std::runtime_error("room registered twice: " + name);
  RoomDef& r = rooms_.emplace_back();
  r.name = std::move(name);
  r.width = width;
  r.height = height;
  return r;
}

// Repeated names are accepted here, since variants share their room's name; findRoom() does not
// search them.
RoomDef& Registry::roomVariant(std::string name, double width, double height) {
  RoomDef& r = variants_.emplace_back();
  r.name = std::move(name);
  r.width = width;
  r.height = height;
  return r;
}

const RoomDef& Registry::resolveRoom(const RoomDef& room, const World& world) const {
  if (!resolver_) return room;
  const RoomDef* chosen = resolver_(room, world);
  return chosen ? *chosen : room;
}

KindId Registry::kindId(std::string_view name) const {
  auto it = kindIndex_.find(name);
  return it == kindIndex_.end() ? -1 : it->second;
}

const RoomDef* Registry::findRoom(std::string_view name) const {
  for (const auto& r : rooms_)
    if (r.name == name) return &r;
  return nullptr;
}

void Registry::finalise() {
  for (auto& k : kinds_) {
    // Cleared first, so that a second run does not list members twice.
    k.members.clear();
    k.parent = -1;
    if (!k.parentName.empty()) {
      k.parent = kindId(k.parentName);
      if (k.parent < 0)
        throw std::runtime_error("kind " + k.name + ": unknown parent " + k.parentName);
    }
    k.sprite = -1;
    if (!k.spriteName.empty()) {
      k.sprite = sprites_.find(k.spriteName);
      if (k.sprite < 0)
        throw std::runtime_error("kind " + k.name + ": unknown sprite " + k.spriteName);
    }
    for (auto& c : k.collisions) {
      c.target = kindId(c.targetName);
      if (c.target < 0)
        throw std::runtime_error("kind " + k.name + ": unknown collision partner " + c.targetName);
    }
  }
  // Adds each kind to its own members and to those of every ancestor, which needs all parents
  // resolved above. With 1 under 0 and 2 under 1, kind 0 gets {0, 1, 2}, kind 1 {1, 2} and kind 2
  // {2}.
  for (KindId id = 0; id < kindCount(); ++id) {
    int guard = 0;
    for (KindId a = id; a >= 0; a = kinds_[static_cast<std::size_t>(a)].parent) {
      kinds_[static_cast<std::size_t>(a)].members.push_back(id);
      // A chain without a cycle visits at most kindCount() kinds: if two kinds are each other's
      // parent, the third visit throws.
      if (++guard > kindCount())
        throw std::runtime_error("kind " + kinds_[static_cast<std::size_t>(id)].name +
                                 ": parent cycle");
    }
  }
  const auto checkRoom = [this](const RoomDef& r) {
    if (!r.background.empty() && sprites_.find(r.background) < 0)
      throw std::runtime_error("room " + r.name + ": unknown background " + r.background);
    // A group is a known kind but has no factory, so placing one is refused too.
    for (const auto& p : r.placements)
      if (kindId(p.kind) < 0 || !kinds_[static_cast<std::size_t>(kindId(p.kind))].factory)
        throw std::runtime_error("room " + r.name + ": cannot place " + p.kind);
  };
  // The tables are complete: rooms keep only the room their placements take
  // (built by appending, the level rooms' 1,500 variants hold a third more).
  for (auto& r : rooms_) checkRoom(r), r.placements.shrink_to_fit();
  for (auto& r : variants_) checkRoom(r), r.placements.shrink_to_fit();
}

}  // namespace eg
