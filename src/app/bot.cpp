#include "app/bot.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/headless_game.h"
#include "app/save_dir.h"
#include "core/game.h"
#include "level/frame_ui.h"
#include "runtime/detmath.h"
#include "runtime/headless/headless_platform.h"
#include "runtime/whole_number.h"
#include "screens/select.h"

namespace eg {

namespace {

constexpr int kKeyReload = 16, kKeyLightning = 98, kKeyArtillery = 97;
constexpr int kStrikeCrowd = 6;  // creatures in sight that call for a strike
constexpr int kStrikeGap = 120;  // frames between two strikes
constexpr int kShotMemory = 3;   // frames before the same creature is shot at again
constexpr int kDragFrames = 8;   // long enough that the rifle does not fire
constexpr double kSweep = 500;   // view travel of one searching drag
constexpr int kFramesPerLevelCap = 20000;

// On-screen key areas and the weapon buttons: a tap there is not meant as a shot.
bool overControls(double sx, double sy) {
  // The reload and strike key areas, and the pause button.
  const Box areas[] = {
      {20, 465, 349, 613}, {50, 465, 100, 515}, {120, 465, 170, 515}, kPauseButton};
  for (const Box& b : areas)
    if (b.contains(sx, sy)) return true;
  return false;
}

bool isField(const World& w) {
  return w.room().name.rfind("room_level", 0) == 0 && w.room().name != "room_levelselect";
}

FrameInput frameAt(double sx, double sy, bool down, bool pressed, bool released) {
  FrameInput in;
  in.x = sx, in.y = sy;
  in.pointerDown = down;
  in.pressed = pressed;
  in.released = released;
  return in;
}

}  // namespace

Bot::Bot(World& world, BotOptions options) : world_(world), options_(options) {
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
  }
  if (plan_.empty()) {
    FrameInput idle;
    if (holding_) {
      idle.pointerDown = true;
      idle.x = holdX_, idle.y = holdY_;
    }
    return idle;
  }
  FrameInput in = plan_.front();
  plan_.pop_front();
  return in;
}

void Bot::play() { world_.frame(next()); }

void Bot::onMenu() {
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
  else if (room == kBriefings[m])
    tapped = tapInstance(options_.mode == 1 ? "mapbutt" : "khung");
  else if (room == "room_map")
    tapped = tapInstance("huntbutt");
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

void Bot::onSelect() {
  const GameState& s = gameOf(world_).state;
  const GroundButtonInfo* info = groundButton(options_.ground);
  if (!info) {
    failure_ = "there is no ground " + std::to_string(options_.ground);
    refused_ = done_ = true;
    return;
  }
  if (!groundUnlocked(*info, s.diem)) {
    failure_ = "ground " + std::to_string(options_.ground) +
               " is locked: it needs a total score of " + wholeNumber(info->threshold) +
               " and the save holds " + wholeNumber(s.diem);
    refused_ = done_ = true;
    return;
  }
  Instance* button = world_.first(world_.kindId("cup" + std::to_string(options_.ground)));
  if (!button) {
    plan_.push_back(FrameInput{});
    return;
  }
  const Box b = button->bbox();
  const double sx = (b.left + b.right) / 2 - world_.viewX,
               sy = (b.top + b.bottom) / 2 - world_.viewY;
  if (sx > 80 && sx < kScreenWidth - 80)
    tapAt(sx, sy, options_.holdFrames);
  else
    dragBy(sx - kScreenWidth / 2, 560);
}

void Bot::onField() {
  GameState& s = gameOf(world_).state;
  const std::int64_t now = world_.frameCount();
  const auto live = world_.live();
  if (!live.empty() && live.front()->id() != roomStamp_) {
    roomStamp_ = live.front()->id();
    levelStartFrame_ = now;
    levelStartKills_ = s.kill;
    levelRecorded_ = false;
    resultSeen_ = 0;
    seen_.clear();
    holding_ = false;
  }

  // The result screen: note the level, then the button a player presses.
  const bool won = world_.count(world_.kindId("nextlevelbut")) > 0;
  const bool lost = world_.count(world_.kindId("restartbut")) > 0;
  if (won || lost) {
    if (holding_) {
      holding_ = false;
      plan_.push_back(frameAt(holdX_, holdY_, false, false, true));
      return;
    }
    if (!levelRecorded_) {
      levelRecorded_ = true;
      LevelResult r;
      r.ground = options_.ground;
      r.mode = options_.mode;
      r.hp = s.hp;
      r.level = static_cast<int>(s.level);
      r.won = won;
      r.frames = now - levelStartFrame_;
      r.kills = s.kill - levelStartKills_;
      r.gold = s.gold;
      const int ground =
          options_.mode != 0 ? static_cast<int>(std::lround(s.cup)) : options_.ground;
      if (const double* score = s.groundScore(ground)) r.score = *score;
      results_.push_back(r);
      if (static_cast<int>(results_.size()) >= options_.levels) {
        done_ = true;
        return;
      }
    }
    if (++resultSeen_ < 15)  // a moment to read the result
      plan_.push_back(FrameInput{});
    else
      tapInstance(won ? "nextlevelbut" : "restartbut");
    return;
  }
  // The level is over and its result is on screen: wait for the buttons, as
  // a player would, rather than go on hunting.
  if (world_.count(world_.kindId("full")) > 0) {
    if (holding_) {
      holding_ = false;
      plan_.push_back(frameAt(holdX_, holdY_, false, false, true));
    } else {
      plan_.push_back(FrameInput{});
    }
    return;
  }
  if (now - levelStartFrame_ > kFramesPerLevelCap) {
    failure_ = "level " + wholeNumber(s.level) + " did not end within " +
               std::to_string(kFramesPerLevelCap) + " frames";
    done_ = true;
    return;
  }

  // What is in sight, and how it moves.
  const Box view{world_.viewX, world_.viewY, world_.viewX + kScreenWidth,
                 world_.viewY + kScreenHeight};
  struct Target {
    Instance* inst;
    Seen* seen;
    double cx, cy;
  };
  std::vector<Target> inSight;
  std::map<std::uint64_t, Seen> seenNow;
  world_.each(world_.kindId("enemygroup"), [&](Instance& c) {
    if (!c.hasHitBox() || skipTarget(c)) return;
    const Box b = c.bbox();
    if (!b.overlaps(view)) return;
    const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    Seen seen;
    if (auto it = seen_.find(c.id()); it != seen_.end()) {
      seen = it->second;
      seen.vx = cx - seen.x;
      seen.vy = cy - seen.y;
    } else {
      seen.since = now;
    }
    seen.x = cx, seen.y = cy;
    seenNow[c.id()] = seen;
  });
  // Where creatures that walked out of sight were heading (not the ones
  // that died or turned on screen): the way to pan when the screen empties.
  for (const auto& [id, seen] : seen_)
    if (!seenNow.count(id) && world_.find(id)) lastSightX_ = seen.x + seen.vx * 10;
  seen_.swap(seenNow);
  world_.each(world_.kindId("enemygroup"), [&](Instance& c) {
    if (auto it = seen_.find(c.id()); it != seen_.end())
      inSight.push_back({&c, &it->second, it->second.x, it->second.y});
  });

  const int gun = static_cast<int>(std::lround(s.gun));
  if (gun == 1 && s.ammo <= 0 && s.reloading == 0 && !holding_) {
    key(kKeyReload);
    return;
  }
  if (static_cast<int>(inSight.size()) >= kStrikeCrowd && now >= nextStrike_ && s.ready_go == 1 &&
      !holding_) {
    key(lightningNext_ ? kKeyLightning : kKeyArtillery);
    lightningNext_ = !lightningNext_;
    nextStrike_ = now + kStrikeGap;
    return;
  }

  // The nearest creature to the finger that has been in sight long enough.
  const int lead = options_.holdFire ? 1 : options_.holdFrames + 1;
  const Target* best = nullptr;
  double bestD = 1e18, aimX = 0, aimY = 0;
  bool waiting = false;
  for (const Target& t : inSight) {
    if (now - t.seen->since < options_.reactionFrames) {
      waiting = true;
      continue;
    }
    if (!options_.holdFire && now - t.seen->lastShot < kShotMemory) continue;
    const double sx = t.cx + t.seen->vx * lead - world_.viewX;
    const double sy = t.cy + t.seen->vy * lead - world_.viewY;
    if (sx < 0 || sx > kScreenWidth || sy < 0 || sy > kScreenHeight || overControls(sx, sy))
      continue;
    if (nearComrade(sx + world_.viewX, sy + world_.viewY)) continue;
    // The move/stop button of the march is not a target either.
    if (options_.mode != 0 && sx > 480 && sx < 656 && sy > 560) continue;
    const double d = dm::hypot(sx - holdX_, sy - holdY_);
    if (d < bestD) best = &t, bestD = d, aimX = sx, aimY = sy;
  }

  if (options_.holdFire) {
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
    if (!canFire) {
      plan_.push_back(FrameInput{});
      return;
    }
    best->seen->lastShot = now;
    holdX_ = aimX, holdY_ = aimY;
    tapAt(aimX, aimY, options_.holdFrames);
    return;
  }
  // A battlefield is one view wide: nothing to pan to.
  if (waiting || !inSight.empty() || s.ready_go == 0 || options_.mode != 0) {
    plan_.push_back(FrameInput{});
    return;
  }
  // Nothing in sight: pan after the last creatures seen, else sweep the
  // field, turning at its ends.
  if (lastSightX_) {
    sweep_ = *lastSightX_ < world_.viewX + kScreenWidth / 2 ? -1 : 1;
    lastSightX_.reset();
  }
  const double maxX = world_.room().width - kScreenWidth;
  if (world_.viewX >= maxX - 1) sweep_ = -1;
  if (world_.viewX <= 1) sweep_ = 1;
  dragBy(sweep_ * kSweep, 300);
}

int runAutoplay(const AppOptions& options, std::ostream& out, std::ostream& err) {
  if (!groundButton(options.ground)) {
    err << "eightgrounds: --ground must be 1 to 8\n";
    return 2;
  }
  if (options.levels < 1) {
    err << "eightgrounds: --levels must be at least 1\n";
    return 2;
  }
  std::optional<TempDir> temp;
  const std::filesystem::path saveDir = saveDirFor(options.saveDir, temp);
  if (saveDir.empty()) {
    err << "eightgrounds: cannot create a temporary save directory\n";
    return 2;
  }
  int status = 0;
  {
    HeadlessGame g(options.platform, saveDir, launchSeed(options));
    World& world = g.world;
    HeadlessPlatform& platform = g.platform;
    BotOptions bo;
    bo.ground = options.ground;
    bo.levels = options.levels;
    bo.mode = options.mode;
    Bot bot(world, bo);
    std::size_t printed = 0;
    const std::int64_t cap = static_cast<std::int64_t>(options.levels + 1) * kFramesPerLevelCap;
    while (!bot.done() && !world.quitRequested() && world.frameCount() < cap) {
      bot.play();
      platform.clear();
      for (; printed < bot.results().size(); ++printed) {
        const LevelResult& r = bot.results()[printed];
        nlohmann::ordered_json j;
        if (r.mode != 0)
          j["mode"] = r.mode;
        else
          j["ground"] = r.ground;
        j["level"] = r.level;
        j["won"] = r.won;
        j["frames"] = r.frames;
        j["kills"] = std::llround(r.kills);
        j["gold"] = std::llround(r.gold);
        j["score"] = std::llround(r.score);
        if (r.mode != 0) j["hp"] = std::llround(r.hp);
        out << j.dump() << '\n';
      }
    }
    out.flush();
    if (!bot.failure().empty()) {
      err << "eightgrounds: " << bot.failure() << '\n';
      status = bot.refused() ? 2 : 1;
    } else if (static_cast<int>(bot.results().size()) < options.levels) {
      err << "eightgrounds: the autoplay stopped after " << bot.results().size() << " of "
          << options.levels << " levels\n";
      status = 1;
    }
  }
  return status;
}

int runAutoplay(const AppOptions& options) { return runAutoplay(options, std::cout, std::cerr); }

}  // namespace eg
