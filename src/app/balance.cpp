/*
 * Plays a grid of games with the built-in player on several threads and turns the outcomes into
 * reports. runBalance checks the options and output paths first, installs an optional tuning, then
 * calls playBalance, which lists the jobs and lets workers take them by index. A grid job goes
 * through playRun to playBalanceGame, a career job through playCareer, and each job leaves its
 * results in a slot of its own, so the order of the report does not depend on thread timing. Game
 * and player seeds are derived from what a job plays, which is what makes one row repeatable by
 * itself.
 */
#include "app/balance.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "app/balance_tune.h"
#include "app/bot.h"
#include "app/headless_game.h"
#include "app/replay.h"
#include "app/save_dir.h"
#include "level/grounds.h"
#include "runtime/safe_file.h"
#include "screens/select.h"

namespace eg {

namespace {

constexpr int kAdvertFrames = 5 * 30;  // a person takes about 5 s to close a full-screen advert
constexpr int kCareerLosses = 3;       // lost attempts in a row before a player starts over

// Scrambles 64 bits so that neighbouring inputs give unrelated outputs. Each step can be undone,
// so two different inputs never give the same result, and the first addition keeps 0 from mapping
// to 0. The arithmetic is unsigned and wraps by design.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// The game's seed of one run of the grid: fixed by what it plays, so that a
// row of the report can be played again on its own.
std::uint64_t runSeed(int kind, int ground, std::string_view skill, int seed) {
  // Each result is fed into the next mix, so the order of the fields matters as much as their
  // values. Changing the order, or the kind numbers the callers pass, gives every game of the grid
  // a new seed and makes older reports impossible to compare row by row.
  std::uint64_t h = mix(static_cast<std::uint64_t>(kind));
  h = mix(h ^ static_cast<std::uint64_t>(ground));
  for (char c : skill) h = mix(h ^ static_cast<unsigned char>(c));
  return mix(h ^ static_cast<std::uint64_t>(seed));
}

int countAdverts(const HeadlessPlatform& p) {
  return static_cast<int>(std::count(p.ads.begin(), p.ads.end(), "interstitial_show"));
}

// One game of the grid, played from its start save; its rows are filled in
// as the levels end, and a stall marks the level under way.
void playRun(const BalanceGrid& grid, const BalanceGame& game, int seed,
             std::vector<BalanceLevel>& out, std::atomic<std::int64_t>& done) {
  // Rows are pushed before anything is played, so the report has one row per planned level even
  // when the game ends early. The results below find their rows by offset from this index.
  const std::size_t first = out.size();
  for (int level : game.levels) {
    BalanceLevel row;
    row.mode = game.mode, row.ground = game.mode ? 0 : game.ground, row.level = level;
    row.seed = seed, row.skill = game.skill, row.store = game.store;
    row.gameSeed = game.gameSeed, row.botSeed = game.botSeed;
    out.push_back(row);
  }
  // The game gets a save directory to itself, so games running at once on other threads cannot
  // touch its save.
  TempDir dir;
  if (dir.path().empty()) return;
  writeSaveFile(dir.path(), balanceStartSave(game));
  // Stays 0 for a campaign, which makes clockUsed 0 below instead of dividing by a clock that does
  // not apply.
  const double clock = game.mode == 0 ? groundInfo(game.ground)->clock : 0;
  std::optional<ReplayRecorder> recorder;
  if (!grid.recordDir.empty()) {
    // The header carries the same seed and the same start save as the game about to be played; if
    // either differed, the recorded inputs would meet a different game on playback.
    ReplayHeader header{std::string(gameVersion()), "desktop", game.gameSeed,
                        balanceStartSave(game)};
    if (!grid.tuned.empty()) header.tuned = grid.tuned;
    recorder.emplace(header);
  }
  const BalanceOutcome outcome = playBalanceGame(game, dir.path(), [&](const FrameInput& in) {
    if (recorder) recorder->add(in);
  });
  if (recorder) {
    // Named by what the game plays; a failed write leaves the report whole.
    const std::string where =
        game.mode ? "mode" + std::to_string(game.mode) : "ground" + std::to_string(game.ground);
    // Part of the name only when the grid sets the store itself. Ground 3, average, store on, seed
    // 7 gives "ground3-average-store-7.egr", so games that differ in just one of these do not
    // overwrite each other.
    const std::string store = game.store ? (*game.store ? "-store" : "-nostore") : "";
    std::string ignored;
    writeFileAtomically(
        grid.recordDir / (where + "-" + game.skill + store + "-" + std::to_string(seed) + ".egr"),
        recorder->text(), ignored);
  }
  std::size_t seen = 0;
  // Results are matched to planned levels by position, and the double bound guards against either
  // list being the longer.
  for (; seen < outcome.results.size() && seen < game.levels.size(); ++seen) {
    const LevelResult& r = outcome.results[seen];
    BalanceLevel& row = out[first + seen];
    row.status = BalanceLevel::kPlayed;
    row.won = r.won;
    row.frames = r.frames;
    // The share of the clock that was spent: with a clock of 60 and 15 left it is 0.75. The clamp
    // holds it within 0 to 1 when clockLeft falls outside 0 to the full clock.
    row.clockUsed = clock > 0 ? std::clamp(1 - r.clockLeft / clock, 0.0, 1.0) : 0;
    row.kills = r.kills;
    row.goldEarned = r.goldEarned;
    row.scoreEarned = r.scoreEarned;
    row.goldAfter = r.gold;
    row.hp = r.hp;
    row.figures = outcome.figures[seen];
    if (game.mode != 0) row.level = r.level;
  }
  // The stall belongs to the first level without a result. With levels 1 to 15 and six results,
  // row index 6 (level 7) is marked, and levels 8 to 15 keep the status they were pushed with.
  if (seen < game.levels.size() && outcome.stalled)
    out[first + seen].status = BalanceLevel::kStalled;
  // Relaxed order is enough because this count only feeds the progress display; the rows
  // themselves reach the main thread through the join in playBalance.
  done.fetch_add(static_cast<std::int64_t>(game.levels.size()), std::memory_order_relaxed);
}

// A career: a fresh install played on the newest ground open, until every
// ground is open or the time runs out. A player stuck at a level starts the
// game again (which starts again at level 1, keeping the save).
BalanceCareer playCareer(const BalanceGrid& grid, const std::string& skill, int seed) {
  BalanceCareer c;
  c.skill = skill;
  c.seed = seed;
  TempDir dir;
  if (dir.path().empty()) return c;
  // Minutes to frames at 30 frames a second: a cap of 60 minutes is 108,000 frames.
  const std::int64_t cap = static_cast<std::int64_t>(grid.careerCapMinutes * 60 * 30);
  std::int64_t frames = 0;  // play before this start of the game, adverts included
  double gold = 0;
  for (int start = 0; frames < cap && start < 1000; ++start) {
    // Every start uses the same directory, which is how the save carries over, but a new seed, so
    // that a player who got stuck does not meet the identical game again.
    HeadlessGame g("desktop", dir.path(), runSeed(3 + start, 0, skill, seed));
    BotOptions bo = botOptionsFor(*skillProfile(skill));
    bo.career = true;
    bo.maxLosses = kCareerLosses;
    // High enough to be no limit in practice: a career ends by its time cap, the last ground or
    // the player giving up, not by a count of levels.
    bo.levels = 1 << 30;
    bo.levelFrameCap = grid.levelFrameCap;
    bo.seed = runSeed(1000 + start, 0, skill, seed);
    Bot bot(g.world, bo);
    std::size_t seen = 0;
    while (!bot.done() && !g.world.quitRequested() && frames + g.world.frameCount() < cap) {
      bot.play();
      // Adverts must be counted before clear() below. Each one also costs time: four adverts add
      // 600 frames, or 20 seconds, to the career.
      c.adverts += countAdverts(g.platform);
      frames += kAdvertFrames * countAdverts(g.platform);
      g.platform.clear();
      // Unlocks are looked for only when a level has just ended, so an unlock time is the time at
      // the end of that level.
      if (seen < bot.results().size()) {
        seen = bot.results().size();
        GameState& s = gameOf(g.world).state;
        const double total = totalScore(s);
        const double minutes = static_cast<double>(frames + g.world.frameCount()) / (30 * 60);
        // A negative time means not open yet, so only the first opening is noted. Starting from 2
        // each time catches several grounds opened by one level.
        for (int gr = 2; gr <= newestGround(total); ++gr)
          if (c.unlockMinutes[gr] < 0) {
            c.unlockMinutes[gr] = minutes;
            c.unlockLevel[gr] = static_cast<int>(std::lround(s.level));
          }
        // Leaves only the inner loop; the test on unlockMinutes[8] after it then ends the career.
        if (newestGround(total) == 8) break;
      }
    }
    // Added only once this start is over, since the loop above already counts the running game's
    // frames on top of this total. Adding them earlier would count them twice.
    frames += g.world.frameCount();
    c.levels += static_cast<int>(bot.results().size());
    gold = gameOf(g.world).state.gold;
    c.stalls += bot.stalled();
    // Another start follows only when the player was stuck or stalled. Reaching ground 8, the time
    // cap or a quit ends the career here.
    if (c.unlockMinutes[8] >= 0 || !(bot.stuck() || bot.stalled())) break;
    ++c.restarts;
  }
  c.minutes = static_cast<double>(frames) / (30 * 60);
  c.goldUnspent = gold;
  return c;
}

}  // namespace

// Builds one game with both of its seeds; the caller fills in store, levels and frame cap. Those
// three take no part in the seeds, so the same game with the store on and off starts from equal
// seeds and can be compared in pairs. Hunts use kinds 1 and 2; mode 3 uses 16 for the game and 17
// for the player, with 0 as its place in the seed although the ground field is 1.
BalanceGame balanceGame(int mode, int ground, const std::string& skill, int seed) {
  BalanceGame g;
  g.mode = mode;
  g.ground = mode == 0 ? ground : 1;
  g.skill = skill;
  // A hunt keeps the seeds it has always had; a campaign's are its own.
  const int kind = mode == 0 ? 1 : 10 + 2 * mode;
  const int where = mode == 0 ? ground : 0;
  g.gameSeed = runSeed(kind, where, skill, seed);
  g.botSeed = runSeed(kind + 1, where, skill, seed);
  return g;
}

// Used both for the save file on disk and for the replay header, so the two agree. A hunt's ground
// must have a button, because its threshold is read without a check; a campaign starts from an
// empty section.
std::string balanceStartSave(const BalanceGame& game) {
  if (game.mode != 0) return "[save1]\n";
  const std::string threshold = wholeNumber(groundButton(game.ground)->threshold);
  return "[save1]\ndiem=" + threshold + "\ndiem1=" + threshold + "\n";
}

// Runs one game to its end, its stall or its frame cap, which allows one level more than planned:
// 15 levels may take 16 times levelFrameCap frames. The seeds and the save directory's contents
// decide the run, so the caller must write the start save first.
BalanceOutcome playBalanceGame(const BalanceGame& game, const std::filesystem::path& saveDir,
                               const std::function<void(const FrameInput&)>& onInput,
                               const std::function<void(std::size_t)>& onLevel) {
  HeadlessGame g("desktop", saveDir, game.gameSeed);
  BotOptions bo = botOptionsFor(*skillProfile(game.skill));
  if (game.store) bo.store = *game.store;
  bo.ground = game.ground;
  bo.mode = game.mode;
  bo.levelPlan = game.levels;
  bo.levels = static_cast<int>(game.levels.size());
  bo.seed = game.botSeed;
  bo.levelFrameCap = game.levelFrameCap;
  Bot bot(g.world, bo);
  // Past this the game is stuck somewhere other than a level (a screen the
  // player does not know): the level under way is a stall as well.
  const std::int64_t cap = static_cast<std::int64_t>(bo.levels + 1) * bo.levelFrameCap;
  std::size_t seen = 0;
  while (!bot.done() && !g.world.quitRequested() && g.world.frameCount() < cap) {
    const FrameInput in = bot.next();
    // Handed over before the frame runs, so a recorder holds exactly the inputs the world was
    // given, in order.
    if (onInput) onInput(in);
    g.world.frame(in);
    g.platform.clear();
    // Reports each finished level once and in order, even if one frame should add more than one
    // result.
    for (; seen < bot.results().size(); ++seen)
      if (onLevel) onLevel(seen);
  }
  BalanceOutcome out;
  out.results = bot.results();
  out.figures = bot.figures();
  out.failure = bot.failure();
  // If the player is not done and no quit was asked for, the frame cap is the only thing that can
  // have ended the loop, and that counts as a stall too.
  out.stalled = bot.stalled() || (!bot.done() && !g.world.quitRequested());
  if (out.stalled && out.failure.empty())
    out.failure = "the game did not end within " + std::to_string(cap) + " frames";
  return out;
}

// An unset store adds nothing, so the player's own habit reads as plain "expert", while a store
// forced off reads "expert, no store".
std::string playerName(const std::string& skill, const std::optional<bool>& store) {
  if (!store) return skill;
  return skill + (*store ? ", store" : ", no store");
}

// The share of wins with its 95% Wilson score interval, which stays useful at 0 or all wins, where
// the plain normal interval shrinks to nothing. 0 wins of 20 gives centre and half-width both
// about 0.081, so the range is 0 to about 0.161. With no games all three values are NaN, which
// callers must expect.
WinRate wilson(int wins, int n) {
  if (n <= 0) return {std::nan(""), std::nan(""), std::nan("")};
  constexpr double z = 1.959963984540054;
  const double nn = n, p = wins / nn, z2 = z * z;
  const double centre = (p + z2 / (2 * nn)) / (1 + z2 / nn);
  const double half = z / (1 + z2 / nn) * std::sqrt(p * (1 - p) / nn + z2 / (4 * nn * nn));
  return {p, std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Reads numbers and ranges into a sorted list without repeats: "1-3,2,7" gives 1, 2, 3, 7. Empty
// text, an empty part, a sign or a space is refused. On failure out may hold the parts read so
// far, so callers must not use it.
bool parseNumberList(std::string_view text, int lo, int hi, std::vector<int>& out,
                     std::string& error) {
  out.clear();
  const auto number = [](std::string_view s, int& v) {
    // Nine digits at most keeps the sum below within an int.
    if (s.empty() || s.size() > 9) return false;
    v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    return true;
  };
  std::size_t pos = 0;
  // The <= matters: after a trailing comma pos equals the size, and one more turn sees an empty
  // part and refuses it. After a last part without a comma, pos is one past the size and the loop
  // ends.
  while (pos <= text.size()) {
    const std::size_t comma = std::min(text.find(',', pos), text.size());
    const std::string_view part = text.substr(pos, comma - pos);
    const std::size_t dash = part.find('-');
    int a = 0, b = 0;
    if (!(dash == std::string_view::npos
              ? number(part, a) && number(part, b)
              : number(part.substr(0, dash), a) && number(part.substr(dash + 1), b)) ||
        a > b) {
      error = "'" + std::string(text) + "' is not a list such as 1-8 or 2,5";
      return false;
    }
    // Tested before the range is expanded, so a huge range is refused without filling memory. As a
    // <= b is already known, these two ends are enough.
    if (a < lo || b > hi) {
      error = "'" + std::string(text) + "' goes outside " + std::to_string(lo) + " to " +
              std::to_string(hi);
      return false;
    }
    for (int v = a; v <= b; ++v)
      if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    pos = comma + 1;
  }
  std::sort(out.begin(), out.end());
  return true;
}

// Blocks until every job is done. The progress function, if given, is called only on the calling
// thread, so it needs no locking.
BalanceResult playBalance(const BalanceGrid& grid,
                          const std::function<void(std::int64_t, std::int64_t)>& progress) {
  const auto start = std::chrono::steady_clock::now();
  // Jobs, the longest first so that the cores finish together: the careers,
  // then one game of the grid per ground (or mode), skill, store and seed.
  struct Job {
    // A career uses only the skill index and the seed; its game stays empty.
    bool career = false;
    BalanceGame game;
    std::size_t skill = 0;
    int seed = 0;
  };
  std::vector<Job> jobs;
  for (std::size_t k = 0; k < grid.skills.size(); ++k)
    for (int s = 0; s < grid.careerSeeds; ++s) jobs.push_back({true, {}, k, s + 1});
  std::vector<int> modeLevels = grid.modeLevels;
  if (modeLevels.empty())
    for (int l = 1; l <= 22; ++l) modeLevels.push_back(l);
  // Seeds count from 1. Eight grounds, three skills, one store choice and 20 seeds make 480 games;
  // at 15 levels each that is 7,200 levels for the progress total, to which each career adds one.
  const auto addGames = [&](int mode, int ground, const std::vector<int>& levels) {
    for (std::size_t k = 0; k < grid.skills.size(); ++k)
      for (const std::optional<bool>& store : grid.stores)
        for (int s = 0; s < grid.seeds; ++s) {
          Job j{false, balanceGame(mode, ground, grid.skills[k], s + 1), k, s + 1};
          j.game.store = store;
          j.game.levels = levels;
          j.game.levelFrameCap = grid.levelFrameCap;
          jobs.push_back(std::move(j));
        }
  };
  for (int m : grid.modes) addGames(m, 0, modeLevels);
  for (int g : grid.grounds) addGames(0, g, grid.levels);

  // Each job writes only its own slot; the threads share nothing else but the
  // read-only game registry and two counters.
  std::vector<std::vector<BalanceLevel>> runRows(jobs.size());
  // Sized for all jobs, like runRows, so that one index serves both; the slots of the other kind
  // stay unused and are passed over when the results are gathered.
  std::vector<BalanceCareer> careers(jobs.size());
  std::atomic<std::size_t> next{0};
  std::atomic<std::int64_t> levelsDone{0};
  std::atomic<int> workersLeft{0};
  std::int64_t levelsTotal = 0;
  for (const Job& j : jobs)
    levelsTotal += j.career ? 1 : static_cast<std::int64_t>(j.game.levels.size());
  const auto work = [&] {
    // fetch_add gives each index to one worker only, and a worker stops at the first index past
    // the end.
    for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      const Job& j = jobs[i];
      if (j.career) {
        careers[i] = playCareer(grid, grid.skills[j.skill], j.seed);
        levelsDone.fetch_add(1, std::memory_order_relaxed);
      } else {
        playRun(grid, j.game, j.seed, runRows[i], levelsDone);
      }
    }
    workersLeft.fetch_sub(1);
  };
  // At least one thread even for an empty grid, and never more threads than jobs.
  const int n = std::max(1, std::min<int>(grid.jobs, static_cast<int>(jobs.size())));
  // Set before any thread starts, or a quick worker could count down from 0 and the loop below
  // would misread it.
  workersLeft = n;
  std::vector<std::thread> threads;
  for (int t = 0; t < n; ++t) threads.emplace_back(work);
  // Waits for the workers to finish rather than for levelsDone to reach the total, so a job that
  // returns early cannot keep it waiting.
  while (workersLeft.load() > 0) {
    if (progress) progress(levelsDone.load(), levelsTotal);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (std::thread& t : threads) t.join();
  // Once more after the join, since the last call in the loop may predate the final jobs.
  if (progress) progress(levelsDone.load(), levelsTotal);

  BalanceResult r;
  r.jobs = n;
  r.tuneName = grid.tuned;
  // Gathered in job order, not in order of finishing, so the same grid lists its rows in the same
  // order whatever the thread count.
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].career)
      r.careers.push_back(careers[i]);
    else
      r.levels.insert(r.levels.end(), runRows[i].begin(), runRows[i].end());
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

namespace {
std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

const char* statusName(const BalanceLevel& l) {
  if (l.status == BalanceLevel::kStalled) return "stall";
  if (l.status == BalanceLevel::kUnplayed) return "unplayed";
  return l.won ? "won" : "lost";
}

std::string storeName(const std::optional<bool>& store) {
  return store ? (*store ? "on" : "off") : "profile";
}
}  // namespace

// The 32 columns here are matched by hand in balanceCsv. A new column means changing the played,
// unplayed, unlock and career_end rows together, along with their comma counts.
const char* const kBalanceCsvHeader =
    "kind,mode,skill,store,seed,game_seed,bot_seed,ground,level,status,won,frames,clock_used,"
    "kills,gold_earned,score_earned,gold_after,minutes,shots,hits,accuracy,strikes,reloads,"
    "gun_changes,gold_spent,goal_left,first_kill_frames,comrades_home,comrades_lost,lives_left,"
    "boss_taken,hp\n";

std::string balanceCsv(const BalanceResult& r) {
  std::string out = kBalanceCsvHeader;
  const auto num = [](double v) { return fixed(v, 0); };
  for (const BalanceLevel& l : r.levels) {
    const LevelFigures& f = l.figures;
    out += std::string(l.mode ? "mode," : "level,") + std::to_string(l.mode) + "," + l.skill + "," +
           storeName(l.store) + "," + std::to_string(l.seed) + "," + std::to_string(l.gameSeed) +
           "," + std::to_string(l.botSeed) + "," + (l.mode ? "" : std::to_string(l.ground)) + "," +
           std::to_string(l.level) + "," + statusName(l) + ",";
    if (!l.played()) {
      // The comma after the status plus these 21 leave the 22 columns from won to hp empty.
      out += std::string(21, ',') + "\n";
      continue;
    }
    // A blank means the figure does not apply, which is different from 0: accuracy without a shot
    // (this also avoids a division by zero), a first kill that never came, or a figure of another
    // mode. Minutes are frames over 1,800, so 2,700 frames print as 1.50.
    out += std::string(l.won ? "1" : "0") + "," + std::to_string(l.frames) + "," +
           fixed(l.clockUsed, 3) + "," + num(l.kills) + "," + num(l.goldEarned) + "," +
           num(l.scoreEarned) + "," + num(l.goldAfter) + "," +
           fixed(static_cast<double>(l.frames) / 1800, 2) + "," + std::to_string(f.shots) + "," +
           std::to_string(f.hits) + "," +
           (f.shots ? fixed(static_cast<double>(f.hits) / f.shots, 3) : "") + "," +
           std::to_string(f.strikes) + "," + std::to_string(f.reloads) + "," +
           std::to_string(f.gunChanges) + "," + num(f.goldSpent) + "," + num(f.goalLeft) + "," +
           (f.firstKill >= 0 ? std::to_string(f.firstKill) : "") + "," +
           (l.mode == 3 ? num(f.comradesHome) + "," + num(f.comradesLost) : ",") + "," +
           (l.mode == 2 && f.livesLeft >= 0 ? num(f.livesLeft) : "") + "," +
           (l.mode == 4 ? num(f.bossTaken) : "") + "," + num(l.hp) + "\n";
  }
  const std::string gap(22, ',');
  for (const BalanceCareer& c : r.careers) {
    // The id ends where the ground column begins. An unlock row then gives ground and level and
    // skips to minutes, column 18; gap.substr(8) adds the 14 commas for the rest. The seed columns
    // stay blank because each start of a career has its own.
    const std::string id = ",0," + c.skill + ",profile," + std::to_string(c.seed) + ",,,";
    for (int g = 2; g <= 8; ++g)
      if (c.unlockMinutes[g] >= 0)
        out += "unlock" + id + std::to_string(g) + "," + std::to_string(c.unlockLevel[g]) +
               ",,,,,,,,," + fixed(c.unlockMinutes[g], 2) + gap.substr(8) + "\n";
    out += "career_end" + id + ",," + (c.stalls ? "stall" : "") + ",,,,,,," +
           fixed(c.goldUnspent, 0) + "," + fixed(c.minutes, 2) + gap.substr(8) + "\n";
  }
  return out;
}
namespace {
// The command that plays this grid again (where the output goes aside).
std::string runCommand(const AppOptions& o, const BalanceGrid& grid) {
  // Grounds are named under the same condition by which runBalance plays hunts, so a run of
  // campaigns alone does not turn into both when repeated. Options left at their defaults are
  // mostly omitted, but the job count is the one really used.
  std::string c = "eightgrounds --balance";
  if (!grid.grounds.empty() && (o.groundsGiven || o.modes.empty())) c += " --grounds " + o.grounds;
  if (!o.modes.empty()) c += " --modes " + o.modes;
  if (!o.levelsText.empty()) c += " --levels " + o.levelsText;
  if (!o.modeLevelsText.empty()) c += " --mode-levels " + o.modeLevelsText;
  c += " --seeds " + std::to_string(grid.seeds) + " --skill " + o.skills;
  if (!o.store.empty()) c += " --store " + o.store;
  if (!o.tune.empty()) c += " --tune " + o.tune;
  return c + " --jobs " + std::to_string(grid.jobs) + " --out " + o.out + " --doc " + o.doc;
}
}  // namespace

// Returns 2 for a bad option or an unusable output place, 1 when a report cannot be written after
// play, and 0 otherwise. Everything that can be checked early is, because the grid may take long
// to play.
int runBalance(const AppOptions& o) {
  BalanceGrid grid;
  std::string error;
  // --modes alone plays the campaigns only; with --grounds as well, both.
  const bool huntToo = o.modes.empty() || o.groundsGiven;
  if ((huntToo && !parseNumberList(o.grounds, 1, 8, grid.grounds, error)) ||
      (!o.modes.empty() && !parseNumberList(o.modes, 1, 4, grid.modes, error)) ||
      !parseNumberList(o.levelsText.empty() ? "1-15" : o.levelsText, 1, 1000, grid.levels, error) ||
      (!o.modeLevelsText.empty() &&
       !parseNumberList(o.modeLevelsText, 1, 1000, grid.modeLevels, error))) {
    std::cerr << "eightgrounds: " << error << '\n';
    return 2;
  }
  // Emptied so that only the choices named in the option, or "profile" when there is none, are
  // played.
  grid.stores.clear();
  std::stringstream stores(o.store.empty() ? "profile" : o.store);
  for (std::string k; std::getline(stores, k, ',');) {
    if (k != "off" && k != "on" && k != "profile") {
      std::cerr << "eightgrounds: --store: '" << k << "' is not off, on or profile\n";
      return 2;
    }
    // "profile" becomes an unset value, which leaves the skill's own store habit in force. It
    // compares unequal to off, so "off,profile,off" gives two choices, and a repeated name does
    // not play its games twice.
    const std::optional<bool> v = k == "profile" ? std::nullopt : std::optional<bool>(k == "on");
    if (std::find(grid.stores.begin(), grid.stores.end(), v) == grid.stores.end())
      grid.stores.push_back(v);
  }
  std::stringstream ss(o.skills);
  for (std::string k; std::getline(ss, k, ',');) {
    if (!skillProfile(k)) {
      std::cerr << "eightgrounds: --skill: '" << k << "' is not casual, average or expert\n";
      return 2;
    }
    if (std::find(grid.skills.begin(), grid.skills.end(), k) == grid.skills.end())
      grid.skills.push_back(k);
  }
  if (grid.skills.empty()) {
    std::cerr << "eightgrounds: --skill needs at least one of casual, average, expert\n";
    return 2;
  }
  grid.seeds = o.seeds;
  // Careers are played for the first five seeds at most, and not at all when only campaigns are
  // asked for.
  grid.careerSeeds = huntToo ? std::min(o.seeds, 5) : 0;
  grid.jobs =
      o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::error_code ec;
  std::filesystem::create_directories(o.out, ec);
  // The directory itself is tested, not the result of making it, so one that already exists is
  // accepted.
  if (!std::filesystem::is_directory(o.out, ec)) {
    std::cerr << "eightgrounds: cannot make the directory '" << o.out << "'\n";
    return 2;
  }
  // Known before the grid is played, not after.
  for (const char* name : {"balance.csv", "balance.html"})
    if (!checkWritable(std::filesystem::path(o.out) / name, error)) {
      std::cerr << "eightgrounds: " << error << '\n';
      return 2;
    }

  if (!o.record.empty()) {
    grid.recordDir = o.record;
    std::filesystem::create_directories(grid.recordDir, ec);
    if (!std::filesystem::is_directory(grid.recordDir, ec)) {
      std::cerr << "eightgrounds: cannot make the directory '" << o.record << "'\n";
      return 2;
    }
  }
  // A tuning holds for this run only: installed before any game starts,
  // taken away when the run is over.
  struct TuningScope {
    // Being a destructor, this runs on every later return, including failed loads and writes. By
    // then playBalance has joined its threads, so no game of the grid loses its tuning midway.
    ~TuningScope() { installTuning(std::nullopt); }
  } tuningScope;
  if (!o.tune.empty()) {
    Tuning tuning;
    if (!loadTuning(o.tune, tuning, error)) {
      std::cerr << "eightgrounds: " << error << '\n';
      return 2;
    }
    // The name is copied first, because the next line moves the tuning away.
    grid.tuned = tuning.name;
    installTuning(std::move(tuning));
  }

  const bool tty = ::isatty(2);
  const auto started = std::chrono::steady_clock::now();
  const auto progress = [&](std::int64_t done, std::int64_t total) {
    if (!tty) return;
    const int width = 40;
    // Whole-number division rounds down, so the bar is full only when all levels are done; 1,000
    // of 7,215 fills 5 of 40 places. An empty total shows a full bar instead of dividing by zero.
    const int filled = total > 0 ? static_cast<int>(width * done / total) : width;
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "\r[%s%s] %lld/%lld levels  %.1f s", std::string(filled, '#').c_str(),
                 std::string(width - filled, '.').c_str(), static_cast<long long>(done),
                 static_cast<long long>(total), secs);
    std::fflush(stderr);
  };
  const BalanceResult r = playBalance(grid, progress);
  if (tty) std::fprintf(stderr, "\n");

  const std::filesystem::path dir = o.out;
  // Written in turn, stopping at the first failure; files already written stay in place.
  if (!writeFileAtomically(dir / "balance.csv", balanceCsv(r), error) ||
      !writeFileAtomically(dir / "balance.html", balanceHtml(grid, r), error) ||
      (!o.doc.empty() &&
       !writeFileAtomically(o.doc, balanceDoc(grid, r, runCommand(o, grid)), error))) {
    std::cerr << "eightgrounds: " << error << '\n';
    return 1;
  }
  std::size_t played = 0, stalls = 0;
  for (const BalanceLevel& l : r.levels) {
    played += l.played();
    stalls += l.status == BalanceLevel::kStalled;
  }
  // A career can stall in more than one of its starts, so its count is added whole, on top of the
  // stalled levels.
  for (const BalanceCareer& c : r.careers) stalls += static_cast<std::size_t>(c.stalls);
  std::cerr << "eightgrounds: " << played << " of " << r.levels.size() << " levels (" << stalls
            << " stalls) and " << r.careers.size() << " careers in " << fixed(r.seconds, 1)
            << " s on " << r.jobs << " threads; wrote " << (dir / "balance.csv").string() << " and "
            << (dir / "balance.html").string() << '\n';
  return 0;
}

}  // namespace eg
