#pragma once
// What the board server needs to know of the game: the day's challenge and a
// way to replay a run and say what it scored. Kept behind function objects so
// the server's HTTP, storage and limits can be exercised with a stand-in,
// while the real program always plugs in the game's own simulation.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eg::server {

struct Day {
  std::string date;  // YYYY-MM-DD
  std::uint64_t seed = 0;
  int ground = 0;
  std::int64_t frameCap = 0;  // the most frames a run of that day can take
};

// What the simulation computed for a run, never what the client said.
struct VerifiedRun {
  std::string date;
  int ground = 0;
  std::int64_t score = 0;
  int levelsWon = 0;
  int kills = 0;
  std::int64_t frames = 0;
  std::string hash;
};

struct Verification {
  std::optional<VerifiedRun> run;
  std::string reason;  // why it did not verify
  // The server could not finish verifying it (overloaded, out of
  // processes): nothing is wrong with the run; it may be sent again.
  bool retry = false;
};

struct GameRules {
  std::function<std::optional<Day>(std::string_view date)> day;
  std::function<Verification(std::string_view replayText, std::int64_t frameCap)> verify;
  std::string version;
};

// The game's own rules: the daily challenge and headless replay of the
// simulation library.
GameRules gameRules();

// Runs a verification in a child process with a limit on its CPU time, so a
// run crafted to be slow or to crash the simulation costs one child and
// nothing more. Answers "took too long to verify" past the limit. A child
// that is slow in wall-clock time while under its CPU limit is the server's
// trouble, not the run's: that answer asks for a retry.
Verification verifyIsolated(const GameRules& rules, std::string_view replayText,
                            std::int64_t frameCap, double cpuSeconds);

}  // namespace eg::server
