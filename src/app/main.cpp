// eightgrounds: play in a window, or run headless for scripts and checks.
#include <CLI/CLI.hpp>
#include <charconv>
#include <exception>
#include <iostream>
#include <limits>

#include "app/app.h"
#include "app/balance_tune.h"
#include "app/daily.h"
#include "app/daily_client.h"
#ifdef EG_WITH_NET
#include "app/daily_net.h"
#endif

namespace {

// A whole number from lo to hi, written in plain digits. CLI11's own checks
// let "-1" wrap round and "1e20" pass as a seed; this one says what is wrong
// without echoing a number of hundreds of digits.
std::string wholeError(const std::string& text, std::uint64_t lo, std::uint64_t hi) {
  // A refused value is quoted in full up to 24 characters and cut there with "..." after it, so a
  // 300-digit argument still gives a short message.
  const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
  const std::string shown = "'" + (text.size() > 24 ? text.substr(0, 24) + "..." : text) + "'";
  std::uint64_t v = 0;
  const char* end = text.data() + text.size();
  // from_chars takes no leading space or plus sign and, for an unsigned type, no minus. "-1"
  // therefore fails at its first character, and "1e20" stops at the e with ptr short of end.
  // Leading zeros pass: "007" reads as 7.
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // A too-large number made only of digits must get past this test: it has ptr == end and
  // result_out_of_range, and is reported below as out of range instead of as not a number.
  if (text.empty() || ptr != end || (ec != std::errc{} && ec != std::errc::result_out_of_range))
    return shown + " is not a whole number from " + range;
  // The error code has to be tested as well as the value. On overflow from_chars leaves v at 0,
  // which would look valid wherever lo is 0, as it is for the seeds.
  if (ec == std::errc::result_out_of_range || v < lo || v > hi)
    return shown + " is out of range (" + range + ")";
  // An empty string means the text is accepted, both to CLI11's validators and to checkOptions,
  // which calls wholeError directly.
  return {};
}

CLI::Validator wholeIn(std::uint64_t lo, std::uint64_t hi) {
  // lo and hi are captured by value because the validator is stored with its option and runs
  // during parsing, long after wholeIn has returned.
  return CLI::Validator([lo, hi](std::string& text) { return wholeError(text, lo, hi); },
                        "WHOLE:" + std::to_string(lo) + " to " + std::to_string(hi));
}

// Any error that escapes as an exception ends the run with one line.
int fail(const char* what) {
  std::string line = what;
  // Library messages may span several lines; breaks become spaces so that the error stays on one
  // line.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::cerr << "eightgrounds: " << line << '\n';
  return 2;
}

// The seeds and their options: a seed given is told apart from the default.
struct SeedOptions {
  // These values mean something only once the matching option is known to have been given. The
  // pointers refer to options owned by the CLI::App, so they must not be used after it is gone.
  std::uint64_t seed = 0, botSeed = 0;
  CLI::Option* seedOpt = nullptr;
  CLI::Option* botSeedOpt = nullptr;
};

void addOptions(CLI::App& app, eg::AppOptions& o, SeedOptions& seeds) {
  // Each option is bound by reference to a field of o or seeds, so both must outlive the parse.
  // The checks attached here look at one value at a time; rules between options are in
  // checkOptions.
  app.add_flag("--headless", o.headless, "Run without a window (needs --script or --autoplay)");
  app.add_option("--script", o.script, "Script of harness commands to run headless ('-' = stdin)");
  seeds.seedOpt =
      app.add_option("--seed", seeds.seed, "Seed of the random generator (default: varies per run)")
          ->check(wholeIn(0, std::numeric_limits<std::uint64_t>::max()));
  // The fallback to --seed is not applied here: run simply leaves o.botSeed unset when the option
  // is absent.
  seeds.botSeedOpt =
      app.add_option("--bot-seed", seeds.botSeed,
                     "Autoplay: seed of the built-in player's own randomness (default: --seed)")
          ->check(wholeIn(0, std::numeric_limits<std::uint64_t>::max()));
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
      ->check(wholeIn(1, 8));
  app.add_option("--mode", o.mode,
                 "Autoplay: play the campaign of a war-game mode (1 mission, 2 defend, 3 rescue, "
                 "4 duel)")
      ->check(wholeIn(1, 4));
  // Kept as text because its form depends on other options: a single number such as 5, or a list
  // such as 1-15. checkOptions turns the single number into o.levels.
  app.add_option("--levels", o.levelsText,
                 "Autoplay: how many levels to play; --balance: which levels (e.g. 1-15)");
  app.add_option("--screenshot", o.screenshot, "Windowed: save a PNG of the window and quit");
  app.add_option("--screenshot-frame", o.screenshotFrame, "Frame at which --screenshot is taken")
      ->check(wholeIn(1, std::numeric_limits<int>::max()));
  // Replays, the state hash, the built-in player's skill and the balance report.
  app.add_option(
      "--record", o.record,
      "Write a replay of the run to FILE when it ends (--balance: one per game, in DIR)");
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
  app.add_option("--modes", o.modes,
                 "Balance: the war-game modes whose campaigns are played (e.g. 1-4)");
  app.add_option("--mode-levels", o.modeLevelsText,
                 "Balance: the campaign levels each mode plays (default 1-22)");
  app.add_option("--doc", o.doc, "Balance: also write the report's tables as Markdown to FILE");
  app.add_option("--tune", o.tune,
                 "Balance: play the grid with the tuning numbers of FILE (this run only)");
  // Requires two file names, which dispatch relies on when it reads compare[0] and compare[1].
  app.add_option("--compare", o.compare, "Compare two balance CSVs: a page of what moved, in --out")
      ->expected(2);
  app.add_option("--store", o.store,
                 "The built-in player's store: off, on or profile (--balance: a list, e.g. "
                 "off,on)");
  app.add_flag("--daily", o.daily,
               "Play the day's daily hunt (headless with --autoplay: print the run's JSON line)");
  app.add_option("--date", o.date,
                 "The daily hunt: the day to play, YYYY-MM-DD (default: today, UTC)");
  app.add_option("--server", o.server,
                 "The daily hunt's board server, http:// or https:// (default: settings.ini's "
                 "server=)");
}

// The combinations the options allow, each refused with what is wrong.
void checkOptions(const CLI::App& app, eg::AppOptions& o, const SeedOptions& seeds) {
  // Must run after the parse, since it asks which options were given. Besides refusing
  // combinations it fills in groundsGiven, levels and skill, so dispatch must not come before it.
  // ValidationError is a ParseError, so run reports it like any other parsing error.
  const bool skillGiven = app.count("--skill") > 0;
  o.groundsGiven = app.count("--grounds") > 0;
  // An autoplay's --levels may be a list (1-15): the levels one game of
  // the balance grid plays, from the grid's own start.
  const bool levelPlan = o.autoplay && o.levelsText.find_first_of("-,") != std::string::npos;
  if (levelPlan && !o.saveDir.empty())
    throw CLI::ValidationError(
        "--levels as a list plays from the balance grid's own start, without --save-dir");
  if (levelPlan && !o.headless) throw CLI::ValidationError("--levels as a list needs --headless");
  // Only a single number is converted here. With --balance, or for an autoplay's list, the text is
  // left as it is and o.levels keeps its default.
  if (!o.levelsText.empty() && !o.balance && !levelPlan) {
    // The limit is int's largest value so that the stoi below cannot overflow: 2147483647 passes,
    // 2147483648 is refused first.
    constexpr auto kMaxLevels = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (const std::string e = wholeError(o.levelsText, 1, kMaxLevels); !e.empty())
      throw CLI::ValidationError("--levels: " + e);
    o.levels = std::stoi(o.levelsText);
  }
  // Outside --balance one skill is allowed and copied to o.skill; with --balance o.skills may be a
  // list and is not checked here.
  if (!o.balance && skillGiven) {
    if (o.skills != "casual" && o.skills != "average" && o.skills != "expert")
      throw CLI::ValidationError("--skill must be casual, average or expert");
    o.skill = o.skills;
  }
  if ((o.balance || !o.compare.empty()) && o.out.empty())
    throw CLI::ValidationError(o.balance ? "--balance needs --out DIR"
                                         : "--compare needs --out DIR");
  if (!o.doc.empty() && !o.balance) throw CLI::ValidationError("--doc belongs to --balance");
  if (!o.tune.empty() && !o.balance)
    throw CLI::ValidationError(
        "--tune belongs to --balance: a player's game and a replay play the game's own numbers");
  if (!o.compare.empty() && (o.balance || o.autoplay || o.headless || !o.replay.empty()))
    throw CLI::ValidationError("--compare stands alone (with --out)");
  // --out is refused only when --compare is absent too, as both reports need it. count() notices
  // an option that was given even if its value equals the default.
  if (!o.balance &&
      (app.count("--grounds") || app.count("--seeds") || app.count("--jobs") ||
       (!o.out.empty() && o.compare.empty()) || !o.modes.empty() || !o.modeLevelsText.empty()))
    throw CLI::ValidationError(
        "--grounds, --modes, --mode-levels, --seeds, --jobs and --out belong to --balance");
  if (!o.balance && !o.store.empty() && !o.autoplay)
    throw CLI::ValidationError("--store needs --autoplay or --balance");
  // The three words are checked only for a single game. With --balance a list such as off,on
  // passes this point unchecked.
  if (!o.balance && !o.store.empty() && o.store != "off" && o.store != "on" && o.store != "profile")
    throw CLI::ValidationError("--store must be off, on or profile");
  if (!o.replay.empty() && (o.autoplay || !o.script.empty() || !o.record.empty()))
    throw CLI::ValidationError("--replay excludes --autoplay, --script and --record");
  if (!o.record.empty() && !o.script.empty() && !o.balance)
    throw CLI::ValidationError(
        "--record works with play in a window and --autoplay, not with --script");
  if (o.hash && !o.headless) throw CLI::ValidationError("--hash needs --headless");
  if (o.perLevel && (o.replay.empty() || !o.headless))
    throw CLI::ValidationError("--per-level needs --headless --replay FILE");
  // An Option converts to true when it appeared on the command line, whatever its value, so
  // --bot-seed 0 counts as given.
  if (*seeds.botSeedOpt && !o.autoplay) throw CLI::ValidationError("--bot-seed needs --autoplay");
  if (o.autoplay && !o.script.empty())
    throw CLI::ValidationError("--autoplay and --script exclude each other");
  if (!o.date.empty() && !o.daily) throw CLI::ValidationError("--date needs --daily");
  if (o.daily && (!o.script.empty() || !o.replay.empty() || o.balance || *seeds.seedOpt ||
                  app.count("--ground") || app.count("--levels") || app.count("--mode")))
    throw CLI::ValidationError(
        "--daily plays the day's own ground, levels and seed: it excludes --script, --replay, "
        "--balance, --seed, --ground, --levels and --mode");
  if (!o.server.empty()) {
    std::string why;
    if (!eg::parseServerUrl(o.server, why)) throw CLI::ValidationError("--server: " + why);
    // A windowed run may name a server without --daily; a headless one may not.
    if (o.headless && !o.daily)
      throw CLI::ValidationError("--server belongs to the daily hunt (--headless needs --daily)");
    if (!o.replay.empty() || o.balance)
      throw CLI::ValidationError(
          "--server belongs to the daily hunt, not to --replay or --balance");
  }
  // Stands before the general --headless test because --headless --daily alone fails both, and
  // this message names the option that is needed.
  if (o.daily && o.headless && !o.autoplay)
    throw CLI::ValidationError("--headless --daily needs --autoplay");
  if (o.headless && o.script.empty() && !o.autoplay && o.replay.empty())
    throw CLI::ValidationError("--headless needs --script FILE, --autoplay or --replay FILE");
  if (!o.headless && !o.script.empty()) throw CLI::ValidationError("--script needs --headless");
}

// Runs what the command line asked for.
int dispatch(const eg::AppOptions& o) {
  // The order matters: the first match wins, and the narrower cases come before the wider ones
  // that would also match them.
  if (o.balance) return eg::runBalance(o);
  if (!o.compare.empty()) return eg::runCompare(o.compare[0], o.compare[1], o.out);
  if (!o.replay.empty() && o.headless) return eg::runReplay(o);
#ifdef EG_WITH_NET
  if (o.daily && o.headless && !o.server.empty())
    return eg::runDailyAutoplayOnline(o, std::cout, std::cerr);
#else
  // Tested before the window is reached, so a build without the board client refuses --server for
  // windowed play too.
  if (!o.server.empty()) {
    std::cerr << "eightgrounds: this build has no board client (--server)\n";
    return 2;
  }
#endif
  // Must precede the plain autoplay test: checkOptions makes a headless daily run carry
  // --autoplay, so it would match there as well.
  if (o.daily && o.headless) return eg::runDailyAutoplay(o, std::cout, std::cerr);
  if (o.autoplay && o.headless) return eg::runAutoplay(o);
  // After checkOptions and the returns above, a headless run that gets here has a script.
  if (o.headless) return eg::runHeadless(o);
#ifdef EG_WITH_SDL
  // Everything without --headless that was not taken above ends here, including watching a replay,
  // an autoplay or a daily hunt in a window.
  return eg::runWindowed(o);
#else
  std::cerr << "eightgrounds: this build has no window; use --headless --script FILE\n";
  return 2;
#endif
}

int run(int argc, char** argv) {
  eg::AppOptions o;
  CLI::App app{"Eight Grounds: a hunting shooter. Without options it opens the game in a window."};
  app.name("eightgrounds");
  SeedOptions seeds;
  addOptions(app, o, seeds);
  try {
    // Parsing and the combination checks share one try block because both report through
    // ParseError.
    app.parse(argc, argv);
    checkOptions(app, o, seeds);
  } catch (const CLI::CallForHelp& e) {
    // CallForHelp derives from ParseError, so its handler has to come first or --help would be
    // reported as an error. exit prints the help text and returns 0.
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "eightgrounds: " << e.what() << " (see --help)\n";
    return 2;
  }
  // The seed is copied only if given, so --seed 0 is a real seed, while without the option o.seed
  // stays empty and launchSeed draws a random one.
  if (*seeds.seedOpt) o.seed = seeds.seed;
  if (*seeds.botSeedOpt) o.botSeed = seeds.botSeed;
#ifdef EG_PARSE_ONLY
  return 0;  // the command-line fuzz target stops here
#endif
  return dispatch(o);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // run deals with ParseError itself; other exceptions, including those from the game runs,
    // arrive here. Catching them also guarantees that the stack is unwound and local objects are
    // destroyed before the program ends.
    return run(argc, argv);
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    // Reached by a thrown object not derived from std::exception, which has no message to print.
    return fail("unexpected error");
  }
}
