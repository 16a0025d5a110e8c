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
#include "app/bot.h"
#include "app/headless_game.h"
#include "app/replay.h"
#include "app/save_dir.h"
#include "level/grounds.h"
#include "runtime/safe_file.h"
#include "screens/select.h"

namespace eg {

namespace {

constexpr int kFramesPerLevelCap = 20000;
constexpr int kAdvertFrames = 5 * 30;  // a person takes about 5 s to close a full-screen advert
constexpr int kCareerLosses = 3;       // lost attempts in a row before a player starts over

std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// The game's seed of one run of the grid: fixed by what it plays, so that a
// row of the report can be played again on its own.
std::uint64_t runSeed(int kind, int ground, std::string_view skill, int seed) {
  std::uint64_t h = mix(static_cast<std::uint64_t>(kind));
  h = mix(h ^ static_cast<std::uint64_t>(ground));
  for (char c : skill) h = mix(h ^ static_cast<unsigned char>(c));
  return mix(h ^ static_cast<std::uint64_t>(seed));
}

int countAdverts(const HeadlessPlatform& p) {
  return static_cast<int>(std::count(p.ads.begin(), p.ads.end(), "interstitial_show"));
}

// One run of the grid: a player of `skill` plays the levels on `ground`, from
// a save that opens the ground and holds nothing else.
void playRun(const BalanceGrid& grid, int ground, const std::string& skill, int seed,
             std::vector<BalanceLevel>& out, std::atomic<std::int64_t>& done) {
  const std::size_t first = out.size();
  for (int level : grid.levels) {
    BalanceLevel row;
    row.ground = ground, row.level = level, row.seed = seed, row.skill = skill;
    out.push_back(row);
  }
  TempDir dir;
  if (dir.path().empty()) return;
  const double threshold = groundButton(ground)->threshold;
  std::ostringstream save;
  save << "[save1]\ndiem=" << wholeNumber(threshold) << "\ndiem1=" << wholeNumber(threshold)
       << "\n";
  writeSaveFile(dir.path(), save.str());

  HeadlessGame g("desktop", dir.path(), runSeed(1, ground, skill, seed));
  BotOptions bo = botOptionsFor(*skillProfile(skill));
  bo.ground = ground;
  bo.levelPlan = grid.levels;
  bo.levels = static_cast<int>(grid.levels.size());
  bo.seed = runSeed(2, ground, skill, seed);
  Bot bot(g.world, bo);
  const std::int64_t cap = static_cast<std::int64_t>(bo.levels + 1) * kFramesPerLevelCap;
  std::size_t seen = 0;
  const double clock = groundInfo(ground)->clock;
  while (!bot.done() && !g.world.quitRequested() && g.world.frameCount() < cap) {
    bot.play();
    g.platform.clear();
    for (; seen < bot.results().size() && seen < grid.levels.size(); ++seen) {
      const LevelResult& r = bot.results()[seen];
      BalanceLevel& row = out[first + seen];
      row.played = true;
      row.won = r.won;
      row.frames = r.frames;
      row.clockUsed = clock > 0 ? std::clamp(1 - r.clockLeft / clock, 0.0, 1.0) : 0;
      row.kills = r.kills;
      row.goldEarned = r.goldEarned;
      row.scoreEarned = r.scoreEarned;
      row.goldAfter = r.gold;
      done.fetch_add(1, std::memory_order_relaxed);
    }
  }
  // Levels the run never reached still count as done for the progress.
  done.fetch_add(static_cast<std::int64_t>(grid.levels.size() - seen), std::memory_order_relaxed);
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
  const std::int64_t cap = static_cast<std::int64_t>(grid.careerCapMinutes * 60 * 30);
  std::int64_t frames = 0;  // play before this start of the game, adverts included
  double gold = 0;
  for (int start = 0; frames < cap && start < 1000; ++start) {
    HeadlessGame g("desktop", dir.path(), runSeed(3 + start, 0, skill, seed));
    BotOptions bo = botOptionsFor(*skillProfile(skill));
    bo.career = true;
    bo.maxLosses = kCareerLosses;
    bo.levels = 1 << 30;
    bo.seed = runSeed(1000 + start, 0, skill, seed);
    Bot bot(g.world, bo);
    std::size_t seen = 0;
    while (!bot.done() && !g.world.quitRequested() && frames + g.world.frameCount() < cap) {
      bot.play();
      c.adverts += countAdverts(g.platform);
      frames += kAdvertFrames * countAdverts(g.platform);
      g.platform.clear();
      if (seen < bot.results().size()) {
        seen = bot.results().size();
        GameState& s = gameOf(g.world).state;
        const double total = totalScore(s);
        const double minutes = static_cast<double>(frames + g.world.frameCount()) / (30 * 60);
        for (int gr = 2; gr <= newestGround(total); ++gr)
          if (c.unlockMinutes[gr] < 0) {
            c.unlockMinutes[gr] = minutes;
            c.unlockLevel[gr] = static_cast<int>(std::lround(s.level));
          }
        if (newestGround(total) == 8) break;
      }
    }
    frames += g.world.frameCount();
    c.levels += static_cast<int>(bot.results().size());
    gold = gameOf(g.world).state.gold;
    if (c.unlockMinutes[8] >= 0 || !bot.stuck()) break;
    ++c.restarts;
  }
  c.minutes = static_cast<double>(frames) / (30 * 60);
  c.goldUnspent = gold;
  return c;
}

}  // namespace

bool parseNumberList(std::string_view text, int lo, int hi, std::vector<int>& out,
                     std::string& error) {
  out.clear();
  const auto number = [](std::string_view s, int& v) {
    if (s.empty() || s.size() > 9) return false;
    v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    return true;
  };
  std::size_t pos = 0;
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

BalanceResult playBalance(const BalanceGrid& grid,
                          const std::function<void(std::int64_t, std::int64_t)>& progress) {
  const auto start = std::chrono::steady_clock::now();
  // Jobs, the longest first so that the cores finish together: the careers,
  // then one run of the grid per ground, skill and seed.
  struct Job {
    bool career;
    int ground;
    std::size_t skill;
    int seed;
  };
  std::vector<Job> jobs;
  for (std::size_t k = 0; k < grid.skills.size(); ++k)
    for (int s = 0; s < grid.careerSeeds; ++s) jobs.push_back({true, 0, k, s + 1});
  for (int g : grid.grounds)
    for (std::size_t k = 0; k < grid.skills.size(); ++k)
      for (int s = 0; s < grid.seeds; ++s) jobs.push_back({false, g, k, s + 1});

  // Each job writes only its own slot; the threads share nothing else but the
  // read-only game registry and two counters.
  std::vector<std::vector<BalanceLevel>> runRows(jobs.size());
  std::vector<BalanceCareer> careers(jobs.size());
  std::atomic<std::size_t> next{0};
  std::atomic<std::int64_t> levelsDone{0};
  std::atomic<int> workersLeft{0};
  const std::int64_t levelsTotal =
      static_cast<std::int64_t>(grid.grounds.size() * grid.skills.size()) * grid.seeds *
          static_cast<std::int64_t>(grid.levels.size()) +
      static_cast<std::int64_t>(grid.skills.size()) * grid.careerSeeds;
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      const Job& j = jobs[i];
      const std::string& skill = grid.skills[j.skill];
      if (j.career) {
        careers[i] = playCareer(grid, skill, j.seed);
        levelsDone.fetch_add(1, std::memory_order_relaxed);
      } else {
        playRun(grid, j.ground, skill, j.seed, runRows[i], levelsDone);
      }
    }
    workersLeft.fetch_sub(1);
  };
  const int n = std::max(1, std::min<int>(grid.jobs, static_cast<int>(jobs.size())));
  workersLeft = n;
  std::vector<std::thread> threads;
  for (int t = 0; t < n; ++t) threads.emplace_back(work);
  while (workersLeft.load() > 0) {
    if (progress) progress(levelsDone.load(), levelsTotal);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (std::thread& t : threads) t.join();
  if (progress) progress(levelsDone.load(), levelsTotal);

  BalanceResult r;
  r.jobs = n;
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
}  // namespace

std::string balanceCsv(const BalanceResult& r) {
  std::string out =
      "kind,skill,seed,ground,level,won,frames,clock_used,kills,gold_earned,score_earned,"
      "gold_after,minutes\n";
  for (const BalanceLevel& l : r.levels) {
    if (!l.played) continue;
    out += "level," + l.skill + "," + std::to_string(l.seed) + "," + std::to_string(l.ground) +
           "," + std::to_string(l.level) + "," + (l.won ? "1" : "0") + "," +
           std::to_string(l.frames) + "," + fixed(l.clockUsed, 3) + "," + fixed(l.kills, 0) + "," +
           fixed(l.goldEarned, 0) + "," + fixed(l.scoreEarned, 0) + "," + fixed(l.goldAfter, 0) +
           "," + fixed(static_cast<double>(l.frames) / 1800, 2) + "\n";
  }
  for (const BalanceCareer& c : r.careers) {
    for (int g = 2; g <= 8; ++g)
      if (c.unlockMinutes[g] >= 0)
        out += "unlock," + c.skill + "," + std::to_string(c.seed) + "," + std::to_string(g) + "," +
               std::to_string(c.unlockLevel[g]) + ",,,,,,,," + fixed(c.unlockMinutes[g], 2) + "\n";
    out += "career_end," + c.skill + "," + std::to_string(c.seed) + ",,,,,,,,," +
           fixed(c.goldUnspent, 0) + "," + fixed(c.minutes, 2) + "\n";
  }
  return out;
}

int runBalance(const AppOptions& o) {
  BalanceGrid grid;
  std::string error;
  std::vector<int> skillsIgnored;
  if (!parseNumberList(o.grounds, 1, 8, grid.grounds, error) ||
      !parseNumberList(o.levelsText.empty() ? "1-15" : o.levelsText, 1, 1000, grid.levels, error)) {
    std::cerr << "eightgrounds: " << error << '\n';
    return 2;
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
  grid.careerSeeds = std::min(o.seeds, 5);
  grid.jobs =
      o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::error_code ec;
  std::filesystem::create_directories(o.out, ec);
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

  const bool tty = ::isatty(2);
  const auto started = std::chrono::steady_clock::now();
  const auto progress = [&](std::int64_t done, std::int64_t total) {
    if (!tty) return;
    const int width = 40;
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
  if (!writeFileAtomically(dir / "balance.csv", balanceCsv(r), error) ||
      !writeFileAtomically(dir / "balance.html", balanceHtml(grid, r), error)) {
    std::cerr << "eightgrounds: " << error << '\n';
    return 1;
  }
  std::size_t played = 0;
  for (const BalanceLevel& l : r.levels) played += l.played;
  std::cerr << "eightgrounds: " << played << " levels and " << r.careers.size() << " careers in "
            << fixed(r.seconds, 1) << " s on " << r.jobs << " threads; wrote "
            << (dir / "balance.csv").string() << " and " << (dir / "balance.html").string() << '\n';
  return 0;
}

}  // namespace eg
