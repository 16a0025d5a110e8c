/*
 * Turns the end of a field room into one LevelResult and prints it as JSON. On the first frame it
 * sees of a room, the watcher stores the frame count and kills as a baseline; once a result button
 * exists it reports the difference, then stays silent until a room starts again.
 */
#include "app/level_watch.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/game.h"
#include "runtime/whole.h"

namespace eg {

bool isFieldRoom(const World& w) {
  // The level select room shares the prefix, so it has to be excluded by name.
  return w.hasRoom() && w.room().name.rfind("room_level", 0) == 0 &&
         w.room().name != "room_levelselect";
}

std::optional<LevelResult> LevelWatch::after(const World& w) {
  if (!isFieldRoom(w)) {
    // Forgetting the stamp makes the next field take a new baseline.
    roomStamp_ = 0;
    return std::nullopt;
  }
  GameState& s = gameOf(w).state;
  const auto live = w.live();
  // A new start of a room gives its first instance a new id.
  if (!live.empty() && live.front()->id() != roomStamp_) {
    roomStamp_ = live.front()->id();
    startFrame_ = w.frameCount();
    startKills_ = s.kill;
    reported_ = false;
  }
  if (reported_) return std::nullopt;
  const bool won = w.count(w.kindId("nextlevelbut")) > 0;
  const bool lost = w.count(w.kindId("restartbut")) > 0;
  if (!won && !lost) return std::nullopt;
  reported_ = true;
  LevelResult r;
  r.ground = static_cast<int>(std::lround(s.cup));
  r.mode = static_cast<int>(std::lround(s.mode));
  r.hp = s.hp;
  r.level = static_cast<int>(std::lround(s.level));
  r.won = won;
  r.frames = w.frameCount() - startFrame_;
  r.kills = s.kill - startKills_;
  r.gold = s.gold;
  if (const double* score = s.groundScore(r.ground)) r.score = *score;
  return r;
}

std::string levelJson(const LevelResult& r) {
  nlohmann::ordered_json j;
  // A hunt is identified by its ground, a war game by its mode.
  if (r.mode != 0)
    j["mode"] = r.mode;
  else
    j["ground"] = r.ground;
  j["level"] = r.level;
  j["won"] = r.won;
  j["frames"] = r.frames;
  j["kills"] = roundedInt64(r.kills);
  j["gold"] = roundedInt64(r.gold);
  j["score"] = roundedInt64(r.score);
  if (r.mode != 0) j["hp"] = roundedInt64(r.hp);
  return j.dump();
}

}  // namespace eg
