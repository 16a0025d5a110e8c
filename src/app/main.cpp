// eightgrounds: play in a window, or run headless for scripts and checks.
#include <CLI/CLI.hpp>
#include <charconv>
#include <exception>
#include <iostream>
#include <limits>

#include "app/app.h"

namespace {

// A whole number from lo to hi, written in plain digits. CLI11's own checks
// let "-1" wrap round and "1e20" pass as a seed; this one says what is wrong
// without echoing a number of hundreds of digits.
CLI::Validator wholeIn(std::uint64_t lo, std::uint64_t hi) {
  const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
  return CLI::Validator(
      [lo, hi, range](std::string& text) -> std::string {
        const std::string shown =
            "'" + (text.size() > 24 ? text.substr(0, 24) + "..." : text) + "'";
        std::uint64_t v = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, v);
        if (text.empty() || ptr != end ||
            (ec != std::errc{} && ec != std::errc::result_out_of_range))
          return shown + " is not a whole number from " + range;
        if (ec == std::errc::result_out_of_range || v < lo || v > hi)
          return shown + " is out of range (" + range + ")";
        return {};
      },
      "WHOLE:" + range);
}

// Any error that escapes as an exception ends the run with one line.
int fail(const char* what) {
  std::string line = what;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::cerr << "eightgrounds: " << line << '\n';
  return 2;
}

int run(int argc, char** argv) {
  eg::AppOptions o;
  CLI::App app{"Eight Grounds: a hunting shooter. Without options it opens the game in a window."};
  app.name("eightgrounds");
  std::uint64_t seed = 0;
  app.add_flag("--headless", o.headless, "Run without a window (needs --script or --autoplay)");
  app.add_option("--script", o.script, "Script of harness commands to run headless ('-' = stdin)");
  auto* seedOpt =
      app.add_option("--seed", seed, "Seed of the random generator (default: varies per run)")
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
  app.add_option("--levels", o.levels, "Autoplay: how many levels to play")
      ->check(wholeIn(1, std::numeric_limits<int>::max()));
  app.add_option("--screenshot", o.screenshot, "Windowed: save a PNG of the window and quit");
  app.add_option("--screenshot-frame", o.screenshotFrame, "Frame at which --screenshot is taken")
      ->check(wholeIn(1, std::numeric_limits<int>::max()));
  try {
    app.parse(argc, argv);
    if (o.autoplay && !o.script.empty())
      throw CLI::ValidationError("--autoplay and --script exclude each other");
    if (o.headless && o.script.empty() && !o.autoplay)
      throw CLI::ValidationError("--headless needs --script FILE or --autoplay");
    if (!o.headless && !o.script.empty()) throw CLI::ValidationError("--script needs --headless");
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "eightgrounds: " << e.what() << " (see --help)\n";
    return 2;
  }
  if (*seedOpt) o.seed = seed;
#ifdef EG_PARSE_ONLY
  return 0;  // the command-line fuzz target stops here
#endif
  if (o.autoplay && o.headless) return eg::runAutoplay(o);
  if (o.headless) return eg::runHeadless(o);
#ifdef EG_WITH_SDL
  return eg::runWindowed(o);
#else
  std::cerr << "eightgrounds: this build has no window; use --headless --script FILE\n";
  return 2;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("unexpected error");
  }
}
