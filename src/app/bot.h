#pragma once
// A player for the hunt that needs no person: it sees what a player sees (the
// creatures on screen and the numbers of the HUD) and answers with taps,
// drags and keys, frame by frame, from the main menu on.
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "runtime/world.h"

namespace eg {

struct BotOptions {
  int ground = 1;
  int levels = 1;
  int reactionFrames = 4;  // frames a creature must be in sight before it is shot at
  int holdFrames = 1;      // a tap holds the pointer this many frames (1..4)
  // Keep the pointer down on the target instead of tapping (for the
  // fast-fire weapon, which shoots every held frame).
  bool holdFire = false;
  int mode = 0;  // 1..4: play that war-game mode's campaign from its briefing
};

struct LevelResult {
  int ground = 0;
  int level = 0;
  bool won = false;
  std::int64_t frames = 0;  // from the field's start to the result buttons
  double kills = 0;         // kills made in the level
  double gold = 0;          // gold owned after it
  double score = 0;         // the ground's score after it
  int mode = 0;             // the war-game mode played, 0 for a hunt
  double hp = 0;            // the player's health after it (campaign)
};

class Bot {
 public:
  Bot(World& world, BotOptions options);

  // The input of the next frame, decided from the world as it stands.
  FrameInput next();
  // Decides and runs one frame.
  void play();

  bool done() const { return done_; }
  // Set when the bot cannot go on (a locked ground); the run should stop.
  const std::string& failure() const { return failure_; }
  // The failure is a refusal to start (the ground cannot be played), not a
  // level that went wrong.
  bool refused() const { return refused_; }
  const std::vector<LevelResult>& results() const { return results_; }

 private:
  void onMenu();
  void onSelect();
  void onField();
  void tapAt(double sx, double sy, int hold);
  void dragBy(double dx, double sy);  // moves the view by dx (room units)
  void key(int code);
  bool tapInstance(std::string_view kind);
  void onCampaignScreen();  // the way from the menu to a campaign level
  // A target the campaign forbids or does not care for (comrades in a rescue,
  // anything but the boss and grenades in a duel).
  bool skipTarget(const Instance& c) const;
  bool nearComrade(double roomX, double roomY) const;

  World& world_;
  BotOptions options_;
  std::deque<FrameInput> plan_;
  std::vector<LevelResult> results_;
  std::string failure_;
  bool refused_ = false;
  bool done_ = false;

  // The field being played: a new start of a room gives its first instance
  // a new id.
  std::uint64_t roomStamp_ = 0;
  std::int64_t levelStartFrame_ = 0;
  double levelStartKills_ = 0;
  bool levelRecorded_ = false;
  int resultSeen_ = 0;

  struct Seen {
    std::int64_t since = 0;  // first frame in sight
    std::int64_t lastShot = -100;
    double x = 0, y = 0;  // centre last frame
    double vx = 0, vy = 0;
  };
  std::map<std::uint64_t, Seen> seen_;  // ordered: walked when deciding where to pan
  int sweep_ = 1;                       // pan direction while nothing is in sight
  std::optional<double> lastSightX_;    // where the last creature in sight went
  std::int64_t nextStrike_ = 0;
  bool lightningNext_ = true;
  bool holding_ = false;  // holdFire: the pointer is down on a target
  double holdX_ = 0, holdY_ = 0;
};

// eightgrounds --headless --autoplay: plays and prints one JSON line a level.
int runAutoplay(const AppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace eg
