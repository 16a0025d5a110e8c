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
  app.add_option("--levels", o.levels, "Autoplay: how many levels to play")
      ->check(CLI::PositiveNumber);
  app.add_option("--screenshot", o.screenshot, "Windowed: save a PNG of the window and quit");
  app.add_option("--screenshot-frame", o.screenshotFrame, "Frame at which --screenshot is taken")
      ->check(CLI::PositiveNumber);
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
  if (o.autoplay && o.headless) return eg::runAutoplay(o);
  if (o.headless) return eg::runHeadless(o);
#ifdef EG_WITH_SDL
  return eg::runWindowed(o);
#else
  std::cerr << "eightgrounds: this build has no window; use --headless --script FILE\n";
  return 2;
#endif
}
