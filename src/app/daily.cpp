/*
 * Turns a date into a seed, a ground and a start save, and plays that challenge from one of two
 * sources of input: the bot in runDailyAutoplay() or a replay's frames in verifyDailyReplay().
 * Both write the start save to a temporary directory, build a HeadlessGame on it, call
 * enterDaily() and then construct a DailyRun, which is asked after each frame whether the run is
 * over. The order matters, since DailyRun measures from the kills, score and frame it finds in the
 * world. The verifier checks length and start before it simulates anything.
 */
#include "app/daily.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/bot.h"
#include "app/daily_file.h"
#include "app/headless_game.h"
#include "app/replay.h"
#include "app/save_dir.h"
#include "app/state_hash.h"
#include "core/game.h"
#include "level/grounds.h"
#include "runtime/sha256.h"
#include "runtime/whole.h"
#include "screens/select.h"

namespace eg {

namespace {

constexpr int kDailyLevelCap = 100;                // levels a day's run is allowed
constexpr int kCardFrames = 3 * 60 * 30;           // three minutes a level on cards and pauses
constexpr int kLevelOverhead = 70 + 10 + 50 + 15;  // start card, end delay, result delay, slack

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
  // January and February count as the end of the year before, which puts the leap day last and
  // keeps it out of the month arithmetic.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Days since 1 March: 1 March gives 0, and 1 January gives (153 * 10 + 2) / 5 = 306.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the year is 1969, so era is 4, yoe 369 and doe 135080: 584388 + 135080 - 719468
  // = 0.
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

std::optional<std::int64_t> dailyDayNumber(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  const auto field = [&](std::size_t at, std::size_t n, int& v) {
    // The digits are checked first because from_chars would take a minus sign and would stop
    // quietly at a stray character.
    for (std::size_t i = at; i < at + n; ++i)
      if (date[i] < '0' || date[i] > '9') return false;
    std::from_chars(date.data() + at, date.data() + at + n, v);
    return true;
  };
  int y = 0, m = 0, d = 0;
  if (!field(0, 4, y) || !field(5, 2, m) || !field(8, 2, d)) return std::nullopt;
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to be in range before it indexes kMonthDays.
  if (y < 1970 || m < 1 || m > 12 || d < 1) return std::nullopt;
  // February 29 passes in 2024 (28 + 1) and is refused in 2023.
  const int days = kMonthDays[m - 1] + (m == 2 && leapYear(y) ? 1 : 0);
  if (d > days) return std::nullopt;
  return daysFromCivil(y, m, d);
}

namespace {

// The start save: a fresh career's upgrades, no gold, two strikes of each
// kind, and the total score that opens the ground (its own score is zero, so
// the ground's score at the end is the run's).
std::string startSaveFor(int ground) {
  const GroundButtonInfo* info = groundButton(ground);
  // An unknown ground gets a total of 0.
  const long long total = info ? static_cast<long long>(info->threshold) : 0;
  std::string s = "[save1]\n";
  s += "gold=0\ngun=5\ndef_level=1\nkill=0\ngunpower=100\nhp=100\nammo_max=6\nres_level=1\n";
  s += "rank=9999\ndiem=" + std::to_string(total) + "\n";
  for (int n = 1; n <= 8; ++n) s += "diem" + std::to_string(n) + "=0\n";
  s += "reload_speed=15\nset=2\nphao=2";  // no last newline: a replay keeps its lines
  return s;
}

// The frame count on a replay's last "end" line, read before the replay is
// parsed, so that a file claiming billions of frames is refused unexpanded.
std::optional<std::int64_t> claimedFrames(std::string_view text) {
  // The leading newline ties the match to the start of a line, and the search from the back finds
  // the last one.
  std::size_t at = text.rfind("\nend ");
  if (at == std::string_view::npos) return std::nullopt;
  at += 5;
  std::size_t stop = at;
  while (stop < text.size() && text[stop] >= '0' && text[stop] <= '9') ++stop;
  // Eighteen digits always fit in 64 bits. A longer number is reported as INT64_MAX, so it exceeds
  // any smaller cap, while an "end" without digits claims nothing and is left to the parser.
  if (stop == at || stop - at > 18)
    return stop == at ? std::nullopt : std::optional<std::int64_t>(INT64_MAX);
  std::int64_t n = 0;
  std::from_chars(text.data() + at, text.data() + stop, n);
  return n;
}

}  // namespace

std::optional<DailyChallenge> dailyChallenge(std::string_view date) {
  const auto day = dailyDayNumber(date);
  if (!day) return std::nullopt;
  DailyChallenge c;
  c.date = date;
  // The first eight bytes of a SHA-256 of the date: the same on every
  // platform, and no two days alike.
  const std::string digest = sha256Hex("eightgrounds daily " + c.date);
  // Sixteen hex digits are 64 bits, which fill the seed exactly.
  std::from_chars(digest.data(), digest.data() + 16, c.seed, 16);
  // The grounds take turns by day: day 0 gives ground 1, day 7 ground 8, day 8 ground 1 again.
  c.ground = static_cast<int>(*day % 8) + 1;
  c.startSave = startSaveFor(c.ground);
  return c;
}

std::string todayUtc() {
  const auto now = std::chrono::system_clock::now();
  const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(now)};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return buf;
}

std::int64_t dailyFrameCap(const DailyChallenge& challenge) {
  const GroundInfo* g = groundInfo(challenge.ground);
  const std::int64_t clock = g ? static_cast<std::int64_t>(g->clock) : 120;
  // At 30 frames a second, a clock of 120 gives 3600 + 145 + 5400 = 9145 frames a level, or 914500
  // for the hundred.
  return kDailyLevelCap * (clock * 30 + kLevelOverhead + kCardFrames);
}

std::string dailyStartProblem(const Replay& replay) {
  if (!replay.header.daily) return {};
  const auto c = dailyChallenge(*replay.header.daily);
  if (!c) return "the daily run's date '" + *replay.header.daily + "' is not a date";
  if (replay.header.seed != c->seed) return "the seed is not the seed of " + c->date;
  // The save is compared as text, so a single differing character or an added last newline is
  // enough to refuse it.
  if (!replay.header.save || *replay.header.save != c->startSave)
    return "the start save is not the daily start of " + c->date;
  return {};
}

void enterDaily(World& world, const DailyChallenge& challenge) {
  GameState& s = gameOf(world).state;
  // Ground, mode and level are set before the room starts, so that its first frame finds them in
  // place.
  s.cup = challenge.ground;
  s.mode = 0;
  s.level = 1;
  if (const GroundButtonInfo* info = groundButton(challenge.ground)) world.startRoom(info->room);
}

DailyRun::DailyRun(const World& world, const DailyChallenge& challenge) : challenge_(challenge) {
  GameState& s = gameOf(world).state;
  startKills_ = s.kill;
  if (const double* score = s.groundScore(challenge.ground)) startScore_ = *score;
  startFrame_ = world.frameCount();
}

bool DailyRun::after(const World& world) {
  if (over_) return true;
  const bool field = isFieldRoom(world);
  // The watch is asked before the checks for leaving, so a level that ends on this frame still
  // enters levels_.
  if (auto r = watch_.after(world)) {
    levels_.push_back(*r);
    if (!r->won) over_ = true;
  }
  // Not being in a field ends the run only once a field has been seen. endFrame_ is then set a
  // single time, as later calls return at the top.
  if (field) inField_ = true;
  if ((inField_ && !field) || world.quitRequested()) over_ = true;
  if (over_) endFrame_ = world.frameCount();
  return over_;
}

DailyRunResult DailyRun::result(const World& world) const {
  GameState& s = gameOf(world).state;
  DailyRunResult r;
  r.date = challenge_.date;
  r.ground = challenge_.ground;
  const double* score = s.groundScore(challenge_.ground);
  // Taking off the starting score leaves what this run earned; a ground without a score counts as
  // 0.
  r.score = roundedInt64((score ? *score : 0) - startScore_);
  for (const LevelResult& l : levels_) r.levelsWon += l.won ? 1 : 0;
  r.kills = roundedInt(s.kill - startKills_);
  r.frames = (over_ ? endFrame_ : world.frameCount()) - startFrame_;
  r.hash = stateHashText(world);
  return r;
}

std::string dailyJson(const DailyRunResult& r) {
  // The ordered type keeps the keys in the order they are added, where plain json would sort them
  // by name.
  nlohmann::ordered_json j;
  j["date"] = r.date;
  j["ground"] = r.ground;
  j["score"] = r.score;
  j["levelsWon"] = r.levelsWon;
  j["kills"] = r.kills;
  j["frames"] = r.frames;
  j["hash"] = r.hash;
  return j.dump();
}

DailyVerdict verifyDailyReplay(std::string_view replayText, std::int64_t frameCap) {
  DailyVerdict v;
  const auto claimed = claimedFrames(replayText);
  if (claimed && *claimed > frameCap) {
    v.reason = "the run is longer than the day allows";
    return v;
  }
  Replay replay;
  std::string error;
  if (!parseReplay(replayText, replay, error)) {
    v.reason = error;
    return v;
  }
  if (!replay.header.daily) {
    v.reason = "not a daily run";
    return v;
  }
  if (std::string why = dailyStartProblem(replay); !why.empty()) {
    v.reason = std::move(why);
    return v;
  }
  // The parsed frames are counted as well, because the earlier check passes a text whose "end"
  // line gives no number.
  if (static_cast<std::int64_t>(replay.frames.size()) > frameCap) {
    v.reason = "the run is longer than the day allows";
    return v;
  }
  // The date holds a challenge here, since dailyStartProblem() has already turned away one that
  // does not.
  const DailyChallenge c = *dailyChallenge(*replay.header.daily);
  TempDir temp("eightgrounds-verify");
  if (temp.path().empty() || !writeSaveFile(temp.path(), replay.header.save)) {
    v.reason = "cannot set up a save directory to replay the run in";
    return v;
  }
  HeadlessGame g(replay.header.platform, temp.path(), replay.header.seed);
  enterDaily(g.world, c);
  DailyRun run(g.world, c);
  for (const FrameInput& in : replay.frames) {
    g.platform.clear();
    g.world.frame(in);
    // Input recorded after the end of the run is not played, so it cannot change the figures.
    if (run.after(g.world)) break;
  }
  v.result = run.result(g.world);
  return v;
}

int runDailyAutoplay(const AppOptions& options, std::ostream& out, std::ostream& err,
                     const DailyFinished& finished) {
  const std::string date = options.date.empty() ? todayUtc() : options.date;
  const auto c = dailyChallenge(date);
  if (!c) {
    err << "eightgrounds: --date must be a date written YYYY-MM-DD (1970 or later), not '" << date
        << "'\n";
    return 2;
  }
  const std::optional<SkillProfile> skill = skillProfile(options.skill);
  if (!skill) {
    err << "eightgrounds: --skill must be casual, average or expert\n";
    return 2;
  }
  // The player's directory keeps daily.ini; the run itself plays in a
  // directory of its own, so the career's save is never read or written.
  std::optional<TempDir> ownDir;
  // Directory and lock live until the function returns, so they are still held when the score is
  // recorded and finished() runs.
  std::optional<SaveDirLock> lock;
  std::string dirError;
  const std::filesystem::path saveDir = saveDirFor(options.saveDir, ownDir, lock, dirError);
  if (saveDir.empty()) {
    err << "eightgrounds: " << dirError << '\n';
    return 2;
  }
  TempDir temp("eightgrounds-daily");
  if (temp.path().empty() || !writeSaveFile(temp.path(), c->startSave)) {
    err << "eightgrounds: cannot set up a save directory for the daily run\n";
    return 2;
  }
  HeadlessGame g(options.platform, temp.path(), c->seed);
  enterDaily(g.world, *c);
  DailyRun run(g.world, *c);
  BotOptions bo = botOptionsFor(*skill);
  bo.ground = c->ground;
  // One more than the hundred levels that dailyFrameCap() allows for.
  bo.levels = kDailyLevelCap + 1;
  bo.seed = options.botSeed.value_or(c->seed);  // each seed: another player of the day
  bo.store = false;                             // leaving the field ends the run
  Bot bot(g.world, bo);
  std::optional<ReplayRecorder> recorder;
  // The recorder exists when a file is wanted or finished is given, the two cases in which
  // recorder->text() is called below.
  if (!options.record.empty() || finished) {
    ReplayHeader h{gameVersion(), options.platform, c->seed, c->startSave};
    h.daily = c->date;
    recorder.emplace(std::move(h));
  }
  const std::int64_t cap = dailyFrameCap(*c);
  while (!run.over() && !bot.done() && g.world.frameCount() < cap) {
    const FrameInput in = bot.next();
    // The input is recorded before its frame runs, so the replay includes the frame that ends the
    // run.
    if (recorder) recorder->add(in);
    g.platform.clear();
    g.world.frame(in);
    run.after(g.world);
  }
  // The line is printed even if the run was cut short by the bot or the cap; the status is then 1.
  out << dailyJson(run.result(g.world)) << '\n';
  out.flush();
  int status = 0;
  if (!options.record.empty()) {
    std::string writeError;
    if (!writeFileAtomically(options.record, recorder->text(), writeError)) {
      err << "eightgrounds: " << writeError << '\n';
      status = 1;
    }
  }
  if (run.over()) {
    HeadlessPlatform player(options.platform, saveDir);
    if (!recordDailyRun(player, c->date, run.result(g.world).score)) status = 1;
    // The larger status wins, so a 0 from finished() does not hide an earlier failure.
    if (finished) status = std::max(status, finished(player, c->date, recorder->text()));
  } else {
    err << "eightgrounds: the daily run did not end"
        << (bot.failure().empty() ? "" : ": " + bot.failure()) << '\n';
    status = 1;
  }
  return status;
}

}  // namespace eg
