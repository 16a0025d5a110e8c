// eightgrounds: play in a window, or run headless for scripts and checks.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/app.h"

int main(int argc, char** argv) {
  eg::AppOptions o;
  CLI::App app{"Eight Grounds: a hunting shooter. Without options it opens the game in a window."};
  app.name("eightgrounds");
  std::uint64_t seed = 0;
  app.add_flag("--headless", o.headless, "Run without a window (needs --script or --autoplay)");
  app.add_option("--script", o.script, "Script of harness commands to run headless ('-' = stdin)");
  auto* seedOpt =
      app.add_option("--seed", seed, "Seed of the random generator (default: varies per run)");
  app.add_option("--save-dir", o.saveDir,
                 "Directory of the save file (default: the user's data directory; headless: a "
                 "temporary one)");
  app.add_flag("--no-ads", o.noAds, "Turn the advert placeholders off");
  app.add_option("--platform", o.platform, "System the game is told it runs on")
      ->check(CLI::IsMember({"desktop", "android", "ios"}));
  app.add_flag(
      "--autoplay", o.autoplay,
      "Let the built-in player play (headless: one JSON line per level; in a window: watch it)");
  app.add_option("--ground", o.ground, "Autoplay: the hunting ground to play (1-8)")
      ->check(CLI::Range(1, 8));
  app.add_option("--mode", o.mode,
                 "Autoplay: play the campaign of a war-game mode (1 mission, 2 defend, 3 rescue, "
                 "4 duel)")
      ->check(CLI::Range(1, 4));
  app.add_option("--levels", o.levelsText,
                 "Autoplay: how many levels to play; --balance: which levels (e.g. 1-15)");
  app.add_option("--screenshot", o.screenshot, "Windowed: save a PNG of the window and quit");
  app.add_option("--screenshot-frame", o.screenshotFrame, "Frame at which --screenshot is taken")
      ->check(CLI::PositiveNumber);
  // Replays, the state hash, the built-in player's skill and the balance report.
  app.add_option("--record", o.record, "Write a replay of the run to FILE when it ends");
  app.add_option("--replay", o.replay,
                 "Play a replay back (headless: print the final dump; in a window: watch it)");
  app.add_flag("--hash", o.hash, "Headless: print a hash of the whole game state at the end");
  app.add_option("--speed", o.speed, "Watching a replay: 1, 2 or 4 times real time")
      ->check(CLI::IsMember({1, 2, 4}));
  app.add_flag("--per-level", o.perLevel, "Headless replay: one JSON line per level played");
  app.add_option("--skill", o.skills,
                 "The built-in player's skill: casual, average or expert (--balance: a list)");
  app.add_flag("--balance", o.balance, "Play the balance grid and write a report to --out DIR");
  app.add_option("--grounds", o.grounds, "Balance: the grounds to play (e.g. 1-8 or 2,5)");
  app.add_option("--seeds", o.seeds, "Balance: games per ground, level and skill")
      ->check(CLI::Range(1, 100000));
  app.add_option("--jobs", o.jobs, "Balance: games played at once (default: every core)")
      ->check(CLI::Range(1, 1024));
  app.add_option("--out", o.out, "Balance: the directory the report is written to");
  bool skillGiven = false;
  try {
    app.parse(argc, argv);
    skillGiven = app.count("--skill") > 0;
    if (!o.levelsText.empty() && !o.balance) {
      std::size_t used = 0;
      long n = 0;
      try {
        n = std::stol(o.levelsText, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != o.levelsText.size() || n < 1 || n > 1000000)
        throw CLI::ValidationError("--levels: a positive whole number is needed, not '" +
                                   o.levelsText + "'");
      o.levels = static_cast<int>(n);
    }
    if (!o.balance && skillGiven) {
      if (o.skills != "casual" && o.skills != "average" && o.skills != "expert")
        throw CLI::ValidationError("--skill must be casual, average or expert");
      o.skill = o.skills;
    }
    if (o.balance && o.out.empty()) throw CLI::ValidationError("--balance needs --out DIR");
    if (!o.balance &&
        (app.count("--grounds") || app.count("--seeds") || app.count("--jobs") || !o.out.empty()))
      throw CLI::ValidationError("--grounds, --seeds, --jobs and --out belong to --balance");
    if (!o.replay.empty() && (o.autoplay || !o.script.empty() || !o.record.empty()))
      throw CLI::ValidationError("--replay excludes --autoplay, --script and --record");
    if (!o.record.empty() && !o.script.empty())
      throw CLI::ValidationError(
          "--record works with play in a window and --autoplay, not with --script");
    if (o.hash && !o.headless) throw CLI::ValidationError("--hash needs --headless");
    if (o.perLevel && (o.replay.empty() || !o.headless))
      throw CLI::ValidationError("--per-level needs --headless --replay FILE");
    if (o.autoplay && !o.script.empty())
      throw CLI::ValidationError("--autoplay and --script exclude each other");
    if (o.headless && o.script.empty() && !o.autoplay && o.replay.empty())
      throw CLI::ValidationError("--headless needs --script FILE, --autoplay or --replay FILE");
    if (!o.headless && !o.script.empty()) throw CLI::ValidationError("--script needs --headless");
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "eightgrounds: " << e.what() << " (see --help)\n";
    return 2;
  }
  if (*seedOpt) o.seed = seed;
  if (o.balance) return eg::runBalance(o);
  if (!o.replay.empty() && o.headless) return eg::runReplay(o);
  if (o.autoplay && o.headless) return eg::runAutoplay(o);
  if (o.headless) return eg::runHeadless(o);
#ifdef EG_WITH_SDL
  return eg::runWindowed(o);
#else
  std::cerr << "eightgrounds: this build has no window; use --headless --script FILE\n";
  return 2;
#endif
}
