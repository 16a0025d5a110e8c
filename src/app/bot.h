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
#include "app/bot_skill.h"
#include "app/level_watch.h"
#include "core/game_state.h"
#include "runtime/random.h"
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
  int tapGap = 0;              // frames from one tap to the next, at least
  double aimError = 0;         // the aim strays up to this far (screen units, each axis)
  int aimLag = 0;              // frames of a creature's motion the aim trails by
  double speedSpread = 0;      // the stray grows by this share per unit of speed a frame
  bool seesOnlyDrawn = false;  // a creature hidden behind scenery is no target
  bool gunChange = false;      // take the fast-fire weapon at each level's start (then hold fire)
  bool strikes = true;         // call in strikes on a crowd
  bool store = false;          // buy upgrades and strikes between levels
  std::uint64_t seed = 1;      // the bot's own randomness (never the game's)
  // For the balance report: the levels to play, in order. Each is started
  // from the ground selection screen with `level` set to it, whatever the
  // last one gave.
  std::vector<int> levelPlan;
  // Play as from a fresh install: always the newest ground open, moving to
  // another as soon as it opens (`ground` is then ignored).
  bool career = false;
  // Stop, stuck, after this many lost attempts in a row (0: never).
  int maxLosses = 0;
  int mode = 0;  // 1..4: play that war-game mode's campaign from its briefing
  // A level that has not ended after this many frames is a stall: the run stops.
  int levelFrameCap = 20000;
};

// What the player did in one level, beside its result: the figures a designer
// asks for when a level plays oddly.
struct LevelFigures {
  int shots = 0;                // shots fired (each fast-fire frame is one)
  int hits = 0;                 // shots that landed on a creature
  int strikes = 0;              // strikes called in
  int reloads = 0;              // reloads started
  int gunChanges = 0;           // taps on the gun change
  double goldSpent = 0;         // in the store since the level before
  double goalLeft = 0;          // at a loss: kills (or comrades, or boss health) still missing
  std::int64_t firstKill = -1;  // frames from the field's start to the first kill; -1: none
  int modeLevel = 0;            // the level in its own mode's count (the hunt's level for a hunt)
  double comradesHome = 0, comradesLost = 0;  // rescue: brought home, shot
  double livesLeft = -1;                      // defend: creatures that may still get through
  double bossTaken = 0;                       // duel: boss health taken
};

// The sum of the eight ground scores: the total the ground selection screen
// opens grounds by (the HUD shows each part as it grows).
double totalScore(GameState& s);
// The highest ground open at total score `diem`.
int newestGround(double diem);

// Whether a pointer aimed at screen point (sx, sy) lands on an on-screen
// control (the reload and strike key areas, the pause button): a tap there is
// not a shot, and one on the pause button would stop the game.
bool overControls(double sx, double sy);

// The options that play like a person of that skill.
BotOptions botOptionsFor(const SkillProfile& skill);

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
  // Stopped after maxLosses lost attempts in a row.
  bool stuck() const { return stuck_; }
  // The level did not end within the frame cap.
  bool stalled() const { return stalled_; }
  const std::vector<LevelResult>& results() const { return results_; }
  // One per result, in the same order.
  const std::vector<LevelFigures>& figures() const { return figures_; }

 private:
  void onMenu();
  void onSelect();
  // Notes, after every frame, what the figures count (shots, strikes,
  // purchases) and when a field starts.
  void observe();
  void startField(std::int64_t now);
  void onField();
  // The result screen: records the level, then takes the button a player
  // would. True when the frame's input is decided.
  bool onResultScreen(std::int64_t now);
  struct Target;
  std::vector<Target> lookAround(std::int64_t now);
  bool changeGun(std::int64_t now, int crowd);  // true when it tapped the gun change
  bool callStrike(std::int64_t now, int crowd);
  void shoot(std::int64_t now, const std::vector<Target>& inSight);
  void pan();
  void humanAim(const Target& t, double& aimX, double& aimY);
  bool hidden(const Instance& c) const;  // behind scenery drawn over it
  // The level in its mode's own count: the hunt's and mission's `level`, the
  // defence and rescue counts, the duel's rank counted from 1.
  int modeLevel() const;
  void tapAt(double sx, double sy, int hold);
  void dragBy(double dx, double sy);  // moves the view by dx (room units)
  void key(int code);
  bool tapInstance(std::string_view kind);
  void onStore();
  // After a level: whether a thrifty player would go shopping now.
  bool wantsToShop() const;
  bool afterResult(bool won);  // leaves the result screen; false when done
  void onCampaignScreen();     // the way from the menu to a campaign level
  // A target the campaign forbids or does not care for (comrades in a rescue,
  // anything but the boss and grenades in a duel).
  bool skipTarget(const Instance& c) const;
  bool nearComrade(double roomX, double roomY) const;
  // Rescue: stops and restarts the march so that it meets the comrades;
  // true when it tapped a button this frame.
  bool steerRescue(std::int64_t now);

  World& world_;
  BotOptions options_;
  std::deque<FrameInput> plan_;
  std::vector<LevelResult> results_;
  std::vector<LevelFigures> figures_;
  LevelFigures level_;  // the level under way
  bool stalled_ = false;
  // What observe() compares with.
  double pendingSpent_ = 0, lastGold_ = 0, lastReloading_ = 0, lastSet_ = 0, lastPhao_ = 0;
  double lastRescue_ = 0, bossStart_ = 0;
  bool inStore_ = false;
  std::uint64_t lastShotId_ = 0;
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
    std::int64_t at = 0;    // frame of the last look
    double x = 0, y = 0;    // centre at the last look
    double vx = 0, vy = 0;  // room units per frame
  };
  // Ordered by id, so that what the bot does never hangs on a hash order.
  std::map<std::uint64_t, Seen> seen_;
  Random rng_;
  std::int64_t nextTap_ = 0;      // no tap before this frame
  bool ownFastFire_ = false;      // the fast-fire weapon was taken with the gun change
  bool leavingFastFire_ = false;  // half way back to the rifle (at weapon 8)
  std::int64_t nextGunChange_ = 0;
  bool shopping_ = false;  // on the way to the store and back
  int shopVisits_ = 0;
  std::size_t planned_ = 0;  // levels of the plan started
  int ground_ = 1;           // the ground being played
  int lossesInARow_ = 0;
  bool stuck_ = false;
  double levelStartGold_ = 0, levelStartScore_ = 0;
  int sweep_ = 1;                     // pan direction while nothing is in sight
  std::optional<double> lastSightX_;  // where the last creature in sight went
  std::int64_t nextStrike_ = 0;
  std::int64_t nextSteer_ = 0;
  bool lightningNext_ = true;
  bool holding_ = false;  // holdFire: the pointer is down on a target
  double holdX_ = 0, holdY_ = 0;
  double lastX_ = 0, lastY_ = 0;  // the pointer as last handed out
};

// A level's JSON line with the player's figures after the result's fields.
std::string levelLine(const LevelResult& r, const LevelFigures& f);

// eightgrounds --headless --autoplay: plays and prints one JSON line a level.
int runAutoplay(const AppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace eg
