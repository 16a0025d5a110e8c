#pragma once
// The daily hunt: one challenge a day, made from the UTC date alone, the same
// for every player on every platform. The run starts on the first level of
// the day's ground from a start save built here (never the player's), plays
// level after level until one is lost, and scores the sum of its levels.
// Everything a run does happens in a save directory of its own: the career's
// save is never read or written by it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/level_watch.h"
#include "runtime/world.h"

namespace eg {

struct AppOptions;
struct Replay;

struct DailyChallenge {
  std::string date;  // YYYY-MM-DD, UTC
  std::uint64_t seed = 0;
  int ground = 1;         // 1..8
  std::string startSave;  // the save file the run starts from
};

// The day's challenge; std::nullopt for a malformed or impossible date.
std::optional<DailyChallenge> dailyChallenge(std::string_view date);

// Days since 1970-01-01 of a YYYY-MM-DD date from 1970 on; nothing for a
// malformed or impossible date.
std::optional<std::int64_t> dailyDayNumber(std::string_view date);

// Today's date on the UTC wall clock. Only the command line and the menus
// ask for it; the simulation never does.
std::string todayUtc();

struct DailyRunResult {
  std::string date;
  int ground = 0;
  std::int64_t score = 0;  // the sum of the level scores
  int levelsWon = 0;
  int kills = 0;
  std::int64_t frames = 0;  // frames played until the run ended
  std::string hash;         // the whole game state where the run ended
};

struct DailyVerdict {
  std::optional<DailyRunResult> result;
  std::string reason;  // why the replay did not verify (empty when it did)
};

// Replays a daily replay file's text headless, from the day's canonical
// start, and reports what the simulation computed (never what the file
// claims). A replay of more than frameCap frames is refused unplayed.
DailyVerdict verifyDailyReplay(std::string_view replayText, std::int64_t frameCap);

// The most frames a run of that day can take: every level up to a hundred
// played to its clock's end with three minutes on its cards.
std::int64_t dailyFrameCap(const DailyChallenge& challenge);

// The version a replay records (the build's).
std::string gameVersion();

// A name on the board: 1 to kDailyNameMax of these characters (letters,
// digits, spaces, '-' and '_'). The game and the board server share it.
constexpr std::size_t kDailyNameMax = 16;
constexpr bool isDailyNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '-' || c == '_';
}

// Why a replay's start is not the canonical start of the day it names (empty
// when it is). A replay that names no day is not a daily replay: "" too.
std::string dailyStartProblem(const Replay& replay);

// Moves a world that start-up has just stood on the main menu onto the first
// level of the day's ground, at once (the next frame is the level's first).
void enterDaily(World& world, const DailyChallenge& challenge);

// Follows a daily run frame by frame and tells when it is over: a level
// lost, the field left (the back key, the map button), or the game quit.
class DailyRun {
 public:
  // Call right after enterDaily().
  DailyRun(const World& world, const DailyChallenge& challenge);
  // Call after every frame; true from the frame the run ended on.
  bool after(const World& world);
  bool over() const { return over_; }
  // The run's figures as they stand (final once over).
  DailyRunResult result(const World& world) const;
  const std::vector<LevelResult>& levels() const { return levels_; }

 private:
  DailyChallenge challenge_;
  LevelWatch watch_;
  std::vector<LevelResult> levels_;
  double startKills_ = 0, startScore_ = 0;
  std::int64_t startFrame_ = 0, endFrame_ = -1;
  bool inField_ = false, over_ = false;
};

// {"date":..,"ground":..,"score":..,"levelsWon":..,"kills":..,"frames":..,"hash":..}
std::string dailyJson(const DailyRunResult& r);

// --headless --autoplay --daily: the built-in player plays the day's run and
// the run's JSON line is printed.
// `finished`, when given, is handed the finished run (the player's platform,
// the day and the replay) before the save directory is let go: the board
// client sends it from there.
using DailyFinished =
    std::function<int(const Platform& player, const std::string& date, const std::string& replay)>;
int runDailyAutoplay(const AppOptions& options, std::ostream& out, std::ostream& err,
                     const DailyFinished& finished = {});

}  // namespace eg
