#include "app/bot.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/balance.h"
#include "app/headless_game.h"
#include "app/replay.h"
#include "app/save_dir.h"
#include "app/state_hash.h"
#include "campaign/battlefield.h"
#include "core/game.h"
#include "level/frame_ui.h"
#include "level/tuning.h"
#include "runtime/detmath.h"
#include "runtime/headless/headless_platform.h"
#include "runtime/whole.h"
#include "runtime/whole_number.h"
#include "screens/select.h"

namespace eg {

namespace {

constexpr int kKeyReload = 16, kKeyLightning = 98, kKeyArtillery = 97;
constexpr int kStrikeCrowd = 6;       // creatures in sight that call for a strike
constexpr int kStrikeGap = 120;       // frames between two strikes
constexpr int kFastFireCrowd = 4;     // creatures in sight that call for the fast-fire weapon
constexpr int kGunChangeGap = 60;     // frames at least between two changes of mind
constexpr int kShotMemory = 3;        // frames before the same creature is shot at again
constexpr int kDragFrames = 8;        // long enough that the rifle does not fire
constexpr double kSweep = 500;        // view travel of one searching drag
constexpr double kMiddlingSize = 60;  // a creature of this size scatters the aim by aimError

bool isField(const World& w) {
  return w.room().name.rfind("room_level", 0) == 0 && w.room().name != "room_levelselect";
}

// A finger lands on the same grid as a window's pointer, which keeps replays
// of the player short.
FrameInput frameAt(double sx, double sy, bool down, bool pressed, bool released) {
  FrameInput in;
  in.x = quantisePointer(sx), in.y = quantisePointer(sy);
  in.pointerDown = down;
  in.pressed = pressed;
  in.released = released;
  return in;
}

}  // namespace

bool overControls(double sx, double sy) {
  // The game sees the point on the pointer grid, where a point a hair outside
  // a control can round onto its edge, and edges belong to the box.
  const double x = quantisePointer(sx), y = quantisePointer(sy);
  const Box areas[] = {
      {20, 465, 349, 613}, {50, 465, 100, 515}, {120, 465, 170, 515}, kPauseButton};
  for (const Box& b : areas)
    if (b.contains(x, y)) return true;
  return false;
}

BotOptions botOptionsFor(const SkillProfile& skill) {
  BotOptions o;
  o.reactionFrames = skill.reactionFrames;
  o.holdFrames = skill.holdFrames;
  o.tapGap = static_cast<int>(std::lround(30 / skill.tapsPerSecond));
  o.aimError = skill.aimError;
  o.aimLag = skill.aimLag;
  o.speedSpread = skill.speedSpread;
  o.seesOnlyDrawn = skill.seesOnlyDrawn;
  o.gunChange = skill.gunChange;
  o.strikes = skill.strikes;
  o.store = skill.store;
  return o;
}

Bot::Bot(World& world, BotOptions options)
    : world_(world),
      options_(options),
      rng_(options.seed ^ 0x5eed0b07ULL),
      ground_(options.ground) {
  options_.holdFrames = std::clamp(options_.holdFrames, 1, 4);
  holdX_ = kScreenWidth / 2;
  holdY_ = kScreenHeight / 2;
}

void Bot::tapAt(double sx, double sy, int hold) {
  plan_.push_back(frameAt(sx, sy, true, true, false));
  for (int i = 1; i < hold; ++i) plan_.push_back(frameAt(sx, sy, true, false, false));
  plan_.push_back(frameAt(sx, sy, false, false, true));
}

void Bot::dragBy(double dx, double sy) {
  dx = std::clamp(dx, -1000.0, 1000.0);
  const double from = dx > 0 ? 1068 : 68;
  plan_.push_back(frameAt(from, sy, true, true, false));
  for (int i = 1; i < kDragFrames; ++i)
    plan_.push_back(frameAt(from - dx * i / (kDragFrames - 1), sy, true, false, false));
  plan_.push_back(frameAt(from - dx, sy, false, false, true));
  for (int i = 0; i < 3; ++i) plan_.push_back(FrameInput{});
}

void Bot::key(int code) {
  FrameInput in;
  in.keysPressed.push_back(code);
  plan_.push_back(in);
  FrameInput up;
  up.keysReleased.push_back(code);
  plan_.push_back(up);
}

bool Bot::tapInstance(std::string_view kind) {
  Instance* inst = world_.first(world_.kindId(kind));
  if (!inst) return false;
  const Box b = inst->bbox();
  tapAt((b.left + b.right) / 2 - world_.viewX, (b.top + b.bottom) / 2 - world_.viewY,
        options_.holdFrames);
  return true;
}

FrameInput Bot::next() {
  observe();
  if (plan_.empty() && !done_ && world_.hasRoom()) {
    const std::string& room = world_.room().name;
    if (room == "room_menu")
      onMenu();
    else if (isField(world_))
      onField();
    else if (options_.mode != 0)
      onCampaignScreen();
    else if (room == "room_levelselect")
      onSelect();
    else if (room == "room_store")
      onStore();
  }
  FrameInput in;
  if (plan_.empty()) {
    if (holding_) in = frameAt(holdX_, holdY_, true, false, false);
  } else {
    in = plan_.front();
    plan_.pop_front();
  }
  // A lifted finger stays where it was.
  if (!in.pointerDown && !in.pressed && !in.released) in.x = lastX_, in.y = lastY_;
  lastX_ = in.x, lastY_ = in.y;
  return in;
}

void Bot::play() { world_.frame(next()); }

void Bot::onMenu() {
  // Gold from earlier play: shop once before the first level.
  if (shopVisits_ == 0 && wantsToShop()) {
    ++shopVisits_;
    if (tapInstance("store")) return;
  }
  if (!tapInstance("start")) plan_.push_back(FrameInput{});
}

// From the ground selection screen the war-game button leads to the mode
// screen, the mode's button to its briefing, and `khung` to its first level;
// missions go by the map and its start button.
void Bot::onCampaignScreen() {
  static const char* const kModeButtons[] = {"missionmode", "defend_mode", "rescuemode",
                                             "duel_mode"};
  static const char* const kBriefings[] = {"room_mission", "room_defend", "room_rescue",
                                           "room_duel"};
  const std::string& room = world_.room().name;
  const std::size_t m = static_cast<std::size_t>(options_.mode - 1);
  bool tapped = false;
  if (room == "room_levelselect")
    tapped = tapInstance("warbutt");
  else if (room == "room_modes")
    tapped = tapInstance(kModeButtons[m]);
  else if (room == kBriefings[m] || room == "room_map") {
    // The balance report's plan picks the level in the mode's own count
    // (a mission's result leads back to the map, the others' to the
    // briefing).
    if (planned_ < options_.levelPlan.size()) {
      GameState& s = gameOf(world_).state;
      const double level = options_.levelPlan[planned_];
      if (options_.mode == 1) s.level = level;
      if (options_.mode == 2) s.def_level = level;
      if (options_.mode == 3) s.res_level = level;
      if (options_.mode == 4) s.duel_rank = 10000 - level;
    }
    tapped = tapInstance(room == "room_map"   ? "huntbutt"
                         : options_.mode == 1 ? "mapbutt"
                                              : "khung");
  }
  if (!tapped) plan_.push_back(FrameInput{});
}

bool Bot::skipTarget(const Instance& c) const {
  const std::string& kind = c.kindName();
  if (options_.mode == 3) return kind == "enemy4_l" || kind == "enemy4_r";
  if (options_.mode == 4) return kind != "boss_l" && kind != "boss_r" && kind != "grenade";
  return false;
}

bool Bot::nearComrade(double roomX, double roomY) const {
  if (options_.mode != 3) return false;
  bool near = false;
  for (const char* kind : {"enemy4_l", "enemy4_r"})
    world_.each(world_.kindId(kind), [&](Instance& c) {
      const Box b = c.bbox();
      if (roomX > b.left - 40 && roomX < b.right + 40 && roomY > b.top - 40 &&
          roomY < b.bottom + 40)
        near = true;
    });
  return near;
}

bool Bot::steerRescue(std::int64_t now) {
  if (now < nextSteer_) return false;
  nextSteer_ = now + std::max(1, options_.reactionFrames);
  const Instance* p = world_.first(world_.kindId("player"));
  if (!p) return false;
  const bool marching = p->vspeed < -0.1;
  // A comrade on the player's row is picked up by standing still until it
  // walks in; otherwise the march goes on to the next one.
  bool onRow = false;
  for (const char* kind : {"enemy4_l", "enemy4_r"})
    world_.each(world_.kindId(kind), [&](Instance& c) {
      const double dy = p->y - c.y;
      if (dy > -43 && dy < 47) onRow = true;
    });
  if (marching && onRow) return tapInstance("stopbutt");
  if (!marching && !onRow) return tapInstance("movebutt");
  return false;
}

void Bot::onSelect() {
  GameState& s = gameOf(world_).state;
  if (options_.career) ground_ = newestGround(s.diem);
  const GroundButtonInfo* info = groundButton(ground_);
  if (!info) {
    failure_ = "there is no ground " + std::to_string(ground_);
    refused_ = done_ = true;
    return;
  }
  if (!groundUnlocked(*info, s.diem)) {
    failure_ = "ground " + std::to_string(ground_) + " is locked: it needs a total score of " +
               wholeNumber(info->threshold) + " and the save holds " + wholeNumber(s.diem);
    refused_ = done_ = true;
    return;
  }
  Instance* button = world_.first(world_.kindId("cup" + std::to_string(ground_)));
  if (!button) {
    plan_.push_back(FrameInput{});
    return;
  }
  const Box b = button->bbox();
  const double sx = (b.left + b.right) / 2 - world_.viewX,
               sy = (b.top + b.bottom) / 2 - world_.viewY;
  if (sx > 80 && sx < kScreenWidth - 80) {
    // The balance report's plan picks the level; a player cannot.
    if (planned_ < options_.levelPlan.size()) s.level = options_.levelPlan[planned_];
    tapAt(sx, sy, options_.holdFrames);
  } else
    dragBy(sx - kScreenWidth / 2, 560);
}

int Bot::modeLevel() const {
  const GameState& s = gameOf(world_).state;
  switch (options_.mode) {
    case 2:
      return roundedInt(s.def_level);
    case 3:
      return roundedInt(s.res_level);
    case 4:
      return roundedInt(10000 - s.duel_rank);
    default:
      return roundedInt(s.level);
  }
}

void Bot::startField(std::int64_t now) {
  GameState& s = gameOf(world_).state;
  levelStartFrame_ = now;
  levelStartKills_ = s.kill;
  levelStartGold_ = s.gold;
  if (const double* score = s.groundScore(ground_)) levelStartScore_ = *score;
  levelRecorded_ = false;
  resultSeen_ = 0;
  seen_.clear();
  holding_ = false;
  ownFastFire_ = leavingFastFire_ = false;
  nextGunChange_ = 0;
  nextTap_ = 0;
  if (!options_.levelPlan.empty()) ++planned_;
  level_ = LevelFigures{};
  level_.goldSpent = pendingSpent_;
  level_.modeLevel = modeLevel();
  pendingSpent_ = 0;
  lastReloading_ = s.reloading;
  lastSet_ = s.set, lastPhao_ = s.phao;
  lastRescue_ = s.rescue_require;
  bossStart_ = s.boss_hp;
}

void Bot::observe() {
  if (!world_.hasRoom()) return;
  GameState& s = gameOf(world_).state;
  const std::int64_t now = world_.frameCount();
  const bool store = world_.room().name == "room_store";
  if (store && inStore_ && s.gold < lastGold_) pendingSpent_ += lastGold_ - s.gold;
  inStore_ = store;
  lastGold_ = s.gold;
  if (!isField(world_)) return;
  // A new start of a room gives its first instance a new id.
  const auto live = world_.live();
  if (!live.empty() && live.front()->id() != roomStamp_) {
    roomStamp_ = live.front()->id();
    startField(now);
  }
  if (levelRecorded_) return;
  // A shot lives for the frame after the one that fired it: each new one is
  // a shot, and a hit when it lies on a creature.
  for (const char* kind : {"dan", "danno", "no_dan"})
    world_.each(world_.kindId(kind), [&](Instance& shot) {
      if (shot.id() <= lastShotId_) return;
      lastShotId_ = std::max(lastShotId_, shot.id());
      ++level_.shots;
      const Box b = shot.bbox();
      bool hit = false;
      world_.each(world_.kindId("enemygroup"),
                  [&](Instance& c) { hit = hit || (c.hasHitBox() && c.bbox().overlaps(b)); });
      level_.hits += hit;
    });
  if (s.reloading > 0 && lastReloading_ <= 0) ++level_.reloads;
  lastReloading_ = s.reloading;
  level_.strikes += (s.set < lastSet_) + (s.phao < lastPhao_);
  lastSet_ = s.set, lastPhao_ = s.phao;
  if (level_.firstKill < 0 && s.kill > levelStartKills_) level_.firstKill = now - levelStartFrame_;
  if (s.rescue_require < lastRescue_) level_.comradesHome += lastRescue_ - s.rescue_require;
  if (s.rescue_require > lastRescue_) level_.comradesLost += s.rescue_require - lastRescue_;
  lastRescue_ = s.rescue_require;
}

namespace {
// The lives of a defence: the level controller's count of creatures that
// may still get through (the controllers of the rooms a defence is played in).
double defenceLives(World& w) {
  struct Reader : FieldVisitor {
    double out = -1e18;  // no controller with lives
    void field(std::string_view name, double& value) override {
      if (name == "out") out = value;
    }
  } reader;
  for (const char* kind : {"control", "c2", "c3", "c4", "campaigncontrol"})
    w.each(w.kindId(kind), [&](Instance& control) { control.fields(reader); });
  return reader.out;
}
}  // namespace

bool Bot::onResultScreen(std::int64_t now) {
  GameState& s = gameOf(world_).state;
  const bool won = world_.count(world_.kindId("nextlevelbut")) > 0;
  const bool lost = world_.count(world_.kindId("restartbut")) > 0;
  if (!won && !lost) {
    // The level is over and its result is on screen: wait for the buttons,
    // as a player would, rather than go on hunting.
    if (world_.count(world_.kindId("full")) == 0) return false;
    if (holding_) {
      holding_ = false;
      plan_.push_back(frameAt(holdX_, holdY_, false, false, true));
    } else {
      plan_.push_back(FrameInput{});
    }
    return true;
  }
  if (holding_) {
    holding_ = false;
    plan_.push_back(frameAt(holdX_, holdY_, false, false, true));
    return true;
  }
  if (!levelRecorded_) {
    levelRecorded_ = true;
    LevelResult r;
    r.mode = options_.mode;
    r.hp = s.hp;
    r.ground = options_.mode != 0 ? roundedInt(s.cup) : ground_;
    r.level = options_.mode != 0 ? level_.modeLevel : roundedInt(s.level);
    r.won = won;
    r.frames = now - levelStartFrame_;
    r.kills = s.kill - levelStartKills_;
    r.gold = s.gold;
    if (const double* score = s.groundScore(r.ground)) r.score = *score;
    r.goldEarned = s.gold - levelStartGold_;
    r.scoreEarned = r.score - levelStartScore_;
    r.clockLeft = s.timer;
    if (!won) {
      const double left[] = {s.require, s.enemy_require, 0, s.rescue_require, s.boss_hp};
      level_.goalLeft = std::max(0.0, std::ceil(left[std::clamp(options_.mode, 0, 4)] - 1e-9));
    }
    // More creatures can get through between the defeat and its result.
    if (options_.mode == 2)
      if (const double lives = defenceLives(world_); lives > -1e9)
        level_.livesLeft = std::max(0.0, lives);
    if (options_.mode == 4) level_.bossTaken = std::max(0.0, bossStart_ - s.boss_hp);
    lossesInARow_ = won ? 0 : lossesInARow_ + 1;
    results_.push_back(r);
    figures_.push_back(level_);
    if (static_cast<int>(results_.size()) >= options_.levels) {
      done_ = true;
      return true;
    }
    if (options_.maxLosses > 0 && lossesInARow_ >= options_.maxLosses) {
      failure_ = "stuck at level " + wholeNumber(s.level);
      stuck_ = done_ = true;
      return true;
    }
  }
  if (++resultSeen_ < 15)  // a moment to read the result
    plan_.push_back(FrameInput{});
  else
    afterResult(won);
  return true;
}

struct Bot::Target {
  Instance* inst;
  Seen* seen;
  double cx, cy;
};

// What is in sight, and how it moves.
std::vector<Bot::Target> Bot::lookAround(std::int64_t now) {
  const Box view{world_.viewX, world_.viewY, world_.viewX + kScreenWidth,
                 world_.viewY + kScreenHeight};
  std::map<std::uint64_t, Seen> seenNow;
  world_.each(world_.kindId("enemygroup"), [&](Instance& c) {
    if (!c.hasHitBox() || skipTarget(c)) return;
    const Box b = c.bbox();
    if (!b.overlaps(view) || hidden(c)) return;
    const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    Seen seen;
    if (auto it = seen_.find(c.id()); it != seen_.end()) {
      seen = it->second;
      // The last look may lie several frames back (a tap or a drag was
      // under way): the speed is per frame.
      const double frames = static_cast<double>(std::max<std::int64_t>(1, now - seen.at));
      seen.vx = (cx - seen.x) / frames;
      seen.vy = (cy - seen.y) / frames;
    } else {
      seen.since = now;
    }
    seen.at = now;
    seen.x = cx, seen.y = cy;
    seenNow[c.id()] = seen;
  });
  // Where creatures that walked out of sight were heading (not the ones
  // that died or turned on screen): the way to pan when the screen empties.
  for (const auto& [id, seen] : seen_)
    if (!seenNow.count(id) && world_.find(id)) lastSightX_ = seen.x + seen.vx * 10;
  seen_.swap(seenNow);
  std::vector<Target> inSight;
  world_.each(world_.kindId("enemygroup"), [&](Instance& c) {
    if (auto it = seen_.find(c.id()); it != seen_.end())
      inSight.push_back({&c, &it->second, it->second.x, it->second.y});
  });
  return inSight;
}

// The fast-fire weapon (it fires every held frame) pays when a crowd is in
// sight; on a thin field the rifle's aimed taps do better. The gun change
// steps 1 -> 5 -> 8 -> 1; weapons from pick-ups are left alone.
bool Bot::changeGun(std::int64_t now, int crowd) {
  const GameState& s = gameOf(world_).state;
  const int gun = roundedInt(s.gun);
  if (gun == 1) ownFastFire_ = leavingFastFire_ = false;
  if (!options_.gunChange || s.ready_go != 1 || holding_ || now < nextGunChange_) return false;
  const bool take = gun == 1 && crowd >= kFastFireCrowd;
  const bool leave = gun == 5 && ownFastFire_ && crowd <= 1;
  const bool finish = gun == 8 && leavingFastFire_;
  if (!(take || leave || finish) || !tapInstance("thaysung")) return false;
  ++level_.gunChanges;
  ownFastFire_ = take;
  leavingFastFire_ = leave;
  nextGunChange_ = now + (finish || take ? kGunChangeGap : 0);
  return true;
}

bool Bot::callStrike(std::int64_t now, int crowd) {
  const GameState& s = gameOf(world_).state;
  if (!options_.strikes || crowd < kStrikeCrowd || now < nextStrike_ || s.ready_go != 1 ||
      holding_ || (s.set <= 0 && s.phao <= 0))
    return false;
  if ((lightningNext_ && s.set <= 0) || (!lightningNext_ && s.phao <= 0))
    lightningNext_ = !lightningNext_;
  key(lightningNext_ ? kKeyLightning : kKeyArtillery);
  lightningNext_ = !lightningNext_;
  nextStrike_ = now + kStrikeGap;
  return true;
}

void Bot::onField() {
  GameState& s = gameOf(world_).state;
  const std::int64_t now = world_.frameCount();
  if (onResultScreen(now)) return;
  if (now - levelStartFrame_ > options_.levelFrameCap) {
    failure_ = "level " + wholeNumber(s.level) + " did not end within " +
               std::to_string(options_.levelFrameCap) + " frames";
    stalled_ = done_ = true;
    return;
  }
  const std::vector<Target> inSight = lookAround(now);
  const int crowd = static_cast<int>(inSight.size());
  if (changeGun(now, crowd)) return;
  const int gun = roundedInt(s.gun);
  if (options_.mode == 3 && s.ready_go == 1 && !holding_ && steerRescue(now)) return;
  if (gun == 1 && s.ammo <= 0 && s.reloading == 0 && !holding_) {
    key(kKeyReload);
    return;
  }
  if (callStrike(now, crowd)) return;
  shoot(now, inSight);
}

// The nearest creature to the finger that has been in sight long enough.
// The shot lands in the frame of the release, after that frame's movement.
void Bot::shoot(std::int64_t now, const std::vector<Target>& inSight) {
  const GameState& s = gameOf(world_).state;
  const int gun = roundedInt(s.gun);
  const bool holdFire = options_.holdFire || (ownFastFire_ && gun == 5);
  const int lead = holdFire ? 1 : options_.holdFrames + 1;
  const Target* best = nullptr;
  double bestD = 1e18, aimX = 0, aimY = 0;
  bool waiting = false;
  for (const Target& t : inSight) {
    if (now - t.seen->since < options_.reactionFrames) {
      waiting = true;
      continue;
    }
    if (!holdFire && now - t.seen->lastShot < kShotMemory) continue;
    const double sx = t.cx + t.seen->vx * lead - world_.viewX;
    const double sy = t.cy + t.seen->vy * lead - world_.viewY;
    if (sx < 0 || sx > kScreenWidth || sy < 0 || sy > kScreenHeight || overControls(sx, sy))
      continue;
    if (nearComrade(sx + world_.viewX, sy + world_.viewY)) continue;
    // The move/stop button of the march is not a target either, nor its up
    // control.
    if (options_.mode != 0 && sx > 480 && sx < 656 && sy > 560) continue;
    if (options_.mode != 0 && kUpControl.contains(quantisePointer(sx), quantisePointer(sy)))
      continue;
    const double d = dm::hypot(sx - holdX_, sy - holdY_);
    if (d < bestD) best = &t, bestD = d, aimX = sx, aimY = sy;
  }

  if (best) humanAim(*best, aimX, aimY);
  if (holdFire) {
    if (best) {
      holdX_ = aimX, holdY_ = aimY;
      plan_.push_back(frameAt(aimX, aimY, true, !holding_, false));
      holding_ = true;
      return;
    }
    if (holding_) {
      holding_ = false;
      plan_.push_back(frameAt(holdX_, holdY_, false, false, true));
      return;
    }
  } else if (best) {
    const bool canFire = gun != 1 || (s.ammo > 0 && s.reloading == 0);
    if (!canFire || now < nextTap_) {
      plan_.push_back(FrameInput{});
      return;
    }
    best->seen->lastShot = now;
    holdX_ = aimX, holdY_ = aimY;
    tapAt(aimX, aimY, options_.holdFrames);
    nextTap_ = now + std::max(options_.tapGap, options_.holdFrames + 1);
    return;
  }
  // A battlefield is one view wide: nothing to pan to.
  if (waiting || !inSight.empty() || s.ready_go == 0 || options_.mode != 0) {
    plan_.push_back(FrameInput{});
    return;
  }
  pan();
}

// A person's aim: it trails a moving creature, and scatters more the faster
// and the smaller the creature is (two uniform draws a side, so that most
// taps land near the middle). A shaky aim still never lands on a control (a
// tap on the pause button would stop the game).
void Bot::humanAim(const Target& t, double& aimX, double& aimY) {
  if (options_.aimError <= 0 && options_.aimLag == 0) return;
  const double vx = t.seen->vx, vy = t.seen->vy;
  const Box b = t.inst->bbox();
  const double size = std::max(8.0, std::min(b.right - b.left, b.bottom - b.top));
  const double speed = dm::hypot(vx, vy);
  const double spread = options_.aimError * (1 + options_.speedSpread * speed) *
                        std::clamp(std::sqrt(kMiddlingSize / size), 0.5, 2.0);
  const double dx = (rng_.real(-1, 1) + rng_.real(-1, 1)) / 2 * spread;
  const double dy = (rng_.real(-1, 1) + rng_.real(-1, 1)) / 2 * spread;
  const double ex = aimX - vx * options_.aimLag + dx, ey = aimY - vy * options_.aimLag + dy;
  if (!overControls(ex, ey)) aimX = ex, aimY = ey;
}

bool Bot::hidden(const Instance& c) const {
  if (!options_.seesOnlyDrawn) return false;
  const Box b = c.bbox();
  const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  bool covered = false;
  for (const char* kind : {"treeone", "grass", "woodenbox", "metalbox", "dat", "thungno"})
    world_.each(world_.kindId(kind), [&](Instance& prop) {
      // Lower depths are drawn later, over the higher ones.
      covered = covered || (prop.visible && prop.depth < c.depth && prop.bbox().contains(cx, cy));
    });
  return covered;
}

// Nothing in sight: pan after the last creatures seen, else sweep the field,
// turning at its ends.
void Bot::pan() {
  if (lastSightX_) {
    sweep_ = *lastSightX_ < world_.viewX + kScreenWidth / 2 ? -1 : 1;
    lastSightX_.reset();
  }
  const double maxX = world_.room().width - kScreenWidth;
  if (world_.viewX >= maxX - 1) sweep_ = -1;
  if (world_.viewX <= 1) sweep_ = 1;
  dragBy(sweep_ * kSweep, 300);
}

namespace {
// A thrifty player keeps this much gold in hand and stocks this many strikes.
constexpr double kGoldReserve = 200;
constexpr double kStrikeStock = 3;

struct Purchase {
  const char* button;
  double price;
};

// What a thrifty player buys next, if anything: the upgrades first (a faster
// reload, then a larger magazine), then strikes up to a small stock.
std::optional<Purchase> nextPurchase(const GameState& s, bool strikes) {
  const auto affordable = [&](double price) { return s.gold - price >= kGoldReserve; };
  const double reload = storePrice("reload_speed", 80), ammo = storePrice("ammo_max", 50);
  const double set = storePrice("set", 10), phao = storePrice("phao", 5);
  if (s.reload_speed > reloadLimit() && affordable(reload)) return Purchase{"reloadup", reload};
  if (s.ammo_max < magazineLimit() && affordable(ammo)) return Purchase{"ammo_up", ammo};
  if (strikes && s.set < kStrikeStock && affordable(set)) return Purchase{"buy_set", set};
  if (strikes && s.phao < kStrikeStock && affordable(phao)) return Purchase{"buy_phao", phao};
  return std::nullopt;
}
}  // namespace

bool Bot::wantsToShop() const {
  if (!options_.store) return false;
  const GameState& s = gameOf(world_).state;
  // Upgrades as soon as they are affordable; strikes only once both are used up.
  if (s.reload_speed > reloadLimit() && s.gold - storePrice("reload_speed", 80) >= kGoldReserve)
    return true;
  if (s.ammo_max < magazineLimit() && s.gold - storePrice("ammo_max", 50) >= kGoldReserve)
    return true;
  return options_.strikes && s.set <= 0 && s.phao <= 0 &&
         s.gold - storePrice("set", 10) - storePrice("phao", 5) >= kGoldReserve;
}

double totalScore(GameState& s) {
  double total = 0;
  for (int n = 1; n <= 8; ++n) total += *s.groundScore(n);
  return total;
}

int newestGround(double diem) {
  int newest = 1;
  for (int g = 1; g <= 8; ++g)
    if (const GroundButtonInfo* info = groundButton(g); info && groundUnlocked(*info, diem))
      newest = g;
  return newest;
}

bool Bot::afterResult(bool won) {
  // A career moves to a ground as soon as it opens.
  if (options_.career && newestGround(totalScore(gameOf(world_).state)) > ground_)
    return tapInstance("backtomap");
  // Shopping costs a player nothing after a lost level (it is played again
  // anyway), while after a won one the way back through the store starts the
  // same level again: a thrifty player shops after a defeat.
  if (!won && options_.mode == 0 && wantsToShop()) {
    shopping_ = true;
    ++shopVisits_;
    return tapInstance("storebut");
  }
  const GameState& s = gameOf(world_).state;
  // A campaign's plan goes back through the briefing, where it is set.
  if (planned_ < options_.levelPlan.size() && options_.mode != 0) return tapInstance("backtomap");
  if (planned_ < options_.levelPlan.size()) {
    // The plan's next level: straight on when it follows a win, else by way
    // of the ground selection, where it is set.
    if (won && options_.levelPlan[planned_] == static_cast<int>(std::lround(s.level)) + 1)
      return tapInstance("nextlevelbut");
    return tapInstance("backtomap");
  }
  return tapInstance(won ? "nextlevelbut" : "restartbut");
}

void Bot::onStore() {
  const GameState& s = gameOf(world_).state;
  if (const auto p = nextPurchase(s, options_.strikes); p && options_.store) {
    if (tapInstance(p->button)) return;
  }
  shopping_ = false;
  if (!tapInstance("back")) plan_.push_back(FrameInput{});
}

std::string levelLine(const LevelResult& r, const LevelFigures& f) {
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(levelJson(r));
  j["shots"] = f.shots;
  j["hits"] = f.hits;
  j["strikes"] = f.strikes;
  j["reloads"] = f.reloads;
  j["gun_changes"] = f.gunChanges;
  j["gold_spent"] = roundedInt64(f.goldSpent);
  if (!r.won) j["goal_left"] = roundedInt64(f.goalLeft);
  if (f.firstKill >= 0) j["first_kill_frames"] = f.firstKill;
  if (r.mode == 3) {
    j["comrades_home"] = roundedInt64(f.comradesHome);
    j["comrades_lost"] = roundedInt64(f.comradesLost);
  }
  if (r.mode == 2 && f.livesLeft >= 0) j["lives_left"] = roundedInt64(f.livesLeft);
  if (r.mode == 4) j["boss_taken"] = roundedInt64(f.bossTaken);
  return j.dump();
}

namespace {

// --levels as a list: one game of the balance grid, from the grid's start.
int autoplayPlan(const AppOptions& options, std::ostream& out, std::ostream& err) {
  BalanceGame game;
  std::string error;
  if (!parseNumberList(options.levelsText, 1, 1000, game.levels, error)) {
    err << "eightgrounds: --levels: " << error << '\n';
    return 2;
  }
  game.mode = options.mode;
  game.ground = options.ground;
  game.skill = options.skill;
  if (options.store == "on" || options.store == "off") game.store = options.store == "on";
  game.gameSeed = launchSeed(options);
  game.botSeed = options.botSeed.value_or(game.gameSeed);
  TempDir dir;
  if (dir.path().empty() || !writeSaveFile(dir.path(), balanceStartSave(game))) {
    err << "eightgrounds: cannot make a temporary save directory\n";
    return 2;
  }
  std::optional<ReplayRecorder> recorder;
  if (!options.record.empty())
    recorder.emplace(
        ReplayHeader{std::string(gameVersion()), "desktop", game.gameSeed, balanceStartSave(game)});
  std::vector<std::string> lines;
  const BalanceOutcome o = playBalanceGame(game, dir.path(), [&](const FrameInput& in) {
    if (recorder) recorder->add(in);
  });
  for (std::size_t i = 0; i < o.results.size(); ++i)
    out << levelLine(o.results[i], o.figures[i]) << '\n';
  out.flush();
  int status = 0;
  if (recorder && !writeFileAtomically(options.record, recorder->text(), error)) {
    err << "eightgrounds: " << error << '\n';
    status = 1;
  }
  if (!o.failure.empty()) {
    err << "eightgrounds: " << o.failure << '\n';
    return 1;
  }
  return status;
}

}  // namespace

int runAutoplay(const AppOptions& options, std::ostream& out, std::ostream& err) {
  if (options.levelsText.find_first_of("-,") != std::string::npos)
    return autoplayPlan(options, out, err);
  if (!groundButton(options.ground)) {
    err << "eightgrounds: --ground must be 1 to 8\n";
    return 2;
  }
  if (options.levels < 1) {
    err << "eightgrounds: --levels must be at least 1\n";
    return 2;
  }
  std::optional<TempDir> temp;
  std::optional<SaveDirLock> lock;  // one game at a time in the directory
  std::string error;
  const std::filesystem::path saveDir = saveDirFor(options.saveDir, temp, lock, error);
  if (saveDir.empty()) {
    err << "eightgrounds: " << error << '\n';
    return 2;
  }
  int status = 0;
  {
    const std::uint64_t seed = launchSeed(options);
    const std::optional<std::string> save = readSaveFile(saveDir);
    HeadlessGame g(options.platform, saveDir, seed);
    World& world = g.world;
    HeadlessPlatform& platform = g.platform;
    const std::optional<SkillProfile> skill = skillProfile(options.skill);
    if (!skill) {
      err << "eightgrounds: --skill must be casual, average or expert\n";
      return 2;
    }
    BotOptions bo = botOptionsFor(*skill);
    bo.ground = options.ground;
    bo.levels = options.levels;
    bo.seed = options.botSeed.value_or(seed);
    bo.mode = options.mode;
    if (options.store == "on" || options.store == "off") bo.store = options.store == "on";
    Bot bot(world, bo);
    std::optional<ReplayRecorder> recorder;
    if (!options.record.empty())
      recorder.emplace(ReplayHeader{std::string(gameVersion()), options.platform, seed, save});
    std::size_t printed = 0;
    const std::int64_t cap = (static_cast<std::int64_t>(options.levels) + 1) * bo.levelFrameCap;
    while (!bot.done() && !world.quitRequested() && world.frameCount() < cap) {
      const FrameInput in = bot.next();
      if (recorder) recorder->add(in);
      world.frame(in);
      platform.clear();
      for (; printed < bot.results().size(); ++printed)
        out << levelLine(bot.results()[printed], bot.figures()[printed]) << '\n';
    }
    if (options.hash) out << "{\"hash\":\"" << stateHashText(world) << "\"}\n";
    out.flush();
    if (recorder) {
      std::string writeError;
      if (!writeFileAtomically(options.record, recorder->text(), writeError)) {
        err << "eightgrounds: " << writeError << '\n';
        status = 1;
      }
    }
    if (status == 0 && platform.anySaveFailed()) {
      err << "eightgrounds: progress was not saved (" << platform.saveFailure() << ")\n";
      status = 1;
    }
    if (!bot.failure().empty()) {
      err << "eightgrounds: " << bot.failure() << '\n';
      status = bot.refused() ? 2 : 1;
    } else if (status == 0 && static_cast<int>(bot.results().size()) < options.levels) {
      err << "eightgrounds: the autoplay stopped after " << bot.results().size() << " of "
          << options.levels << " levels\n";
      status = 1;
    }
  }
  return status;
}

int runAutoplay(const AppOptions& options) { return runAutoplay(options, std::cout, std::cerr); }

}  // namespace eg
