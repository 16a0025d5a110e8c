// Play in a browser: the page (web/host.js) drives this through the exported
// eg_* functions: it passes time, input and the canvas size in, and draws
// what comes back. The simulation runs at a fixed 30 Hz from an accumulator;
// the page draws at every animation frame of the display, placed between the
// last two simulation frames.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/bot_skill.h"
#include "app/front_end.h"
#include "app/replay.h"
#include "app/save_dir.h"
#include "runtime/web/canvas_renderer.h"
#include "runtime/web/js.h"
#include "runtime/web/web_platform.h"

namespace eg {
namespace {

// Where a replay being watched keeps its own save: never the player's, which
// the page mirrors to the browser's storage.
constexpr const char* kReplaySaveDir = "/replay-save";

class WebGame final : FrontEnd::Hooks {
 public:
  WebGame(const AppOptions& options, int speed, const Replay* replay = nullptr)
      : options_(options),
        registry_(gameRegistry()),
        renderer_(registry_),
        ads_(!options.noAds),
        platform_(WebPlatformSettings{options.platform, replay ? kReplaySaveDir : "/save"}, ads_),
        fe_(options_, registry_, platform_, ads_, replay, speed) {
    renderer_.init();
    fe_.setHooks(this);
    start();
  }

  // Draw again at the next animation frame even if nothing changed (a
  // picture the last one lacked has arrived).
  void redraw() { shownValid_ = false; }

  void resize(int w, int h) {
    renderer_.resize(w, h);
    shownValid_ = false;
  }

  // Pointer events in canvas pixels.
  void pointer(int kind, double px, double py) {
    const Letterbox& box = renderer_.letterbox();
    const auto k = kind == 0   ? PointerQueue::Kind::Down
                   : kind == 1 ? PointerQueue::Kind::Up
                               : PointerQueue::Kind::Move;
    fe_.pointer(k, box.toLayoutX(px), box.toLayoutY(py));
    tellPauseCard();
  }

  void key(bool down, int code) {
    fe_.key(down, code);
    tellPauseCard();
  }

  void pause(bool paused) {
    fe_.setAway(paused);
    tellPauseCard();
  }

  void closePauseCard() {
    fe_.closePauseCard();
    tellPauseCard();
  }

  // Tap on the card shown after the game quit: play on from the start.
  void playAgain() {
    if (!fe_.over()) return;
    start();
  }

  FrontEnd& frontEnd() { return fe_; }

  // Advances by the seconds since the last call and draws. Returns the number
  // of simulation frames run.
  int frame(double seconds) {
    const int ran = fe_.advance(seconds);
    // Between the last two frames, except where the game stands still
    // (paused, or behind the advert card).
    const double t = fe_.standingStill() ? 1 : fe_.betweenFrames();
    if (ran == 0 && shownValid_ && !fe_.needsDraw() && t == shownT_ &&
        ads_.cardShowing() == shownCard_)
      return 0;
    interpolate(fe_.previousFrame(), fe_.currentFrame(), t, shown_);
    for (DrawCommand& c : fe_.overlayCommands()) shown_.commands.push_back(std::move(c));
    const World& world = fe_.world();
    const Colour clear = world.hasRoom() ? world.room().clearColour : kBlack;
    renderer_.render(shown_.commands, shown_.viewX, shown_.viewY, clear, ads_);
    fe_.drawn();
    shownValid_ = true;
    shownT_ = t;
    shownCard_ = ads_.cardShowing();
    return ran;
  }

  std::string status() const {
    const World& world = fe_.world();
    const Bot* bot = fe_.bot();
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    std::string s = "{\"frame\":" + std::to_string(world.frameCount()) + ",\"room\":\"" +
                    (world.hasRoom() ? world.room().name : std::string()) + "\"" +
                    ",\"paused\":" + flag(fe_.away()) + ",\"over\":" + flag(fe_.over()) +
                    ",\"card\":" + flag(ads_.cardShowing()) +
                    ",\"banner\":" + flag(ads_.bannerVisible()) +
                    ",\"autoplayDone\":" + flag(bot && bot->done()) +
                    ",\"pauseCard\":" + flag(fe_.pauseCardShowing());
    if (fe_.watchingReplay())
      s += std::string(",\"replay\":{\"speed\":") + std::to_string(fe_.replaySpeed()) +
           ",\"ended\":" + flag(fe_.replayEnded()) + ",\"paused\":" + flag(fe_.replayPaused()) +
           "}";
    if (const DailySession* d = fe_.daily()) {
      static const char* const kPhases[] = {"briefing", "playing", "result", "board", "finished"};
      s += std::string(",\"daily\":{\"date\":\"") + d->challenge().date + "\",\"phase\":\"" +
           kPhases[static_cast<int>(d->phase())] + "\"";
      if (d->result())
        s += ",\"score\":" + std::to_string(d->result()->score) +
             ",\"levelsWon\":" + std::to_string(d->result()->levelsWon);
      s += "}";
    }
    s += ",\"gold\":" + std::to_string(fe_.game().state.gold);
    s += "}";
    return s;
  }

 private:
  void start() {
    fe_.start();
    reported_ = 0;
    botDoneReported_ = false;
    shownValid_ = false;
  }

  void ticked(bool ran) override {
    if (!ran) return;
    if (fe_.bot()) reportLevels();
    // A page cannot close itself: the page says the game is over and a tap
    // starts it again.
    if (fe_.over()) js::status(status().c_str());
  }

  // A daily run plays with the page's sound, over its own save directory
  // (outside /save, so never mirrored to the browser's storage).
  std::unique_ptr<Platform> dailyPlatform(const std::filesystem::path& dir) override {
    return std::make_unique<WebPlatform>(WebPlatformSettings{options_.platform, dir}, ads_);
  }

  // The page shows the pause card: it hears when the card comes and goes.
  void tellPauseCard() {
    if (fe_.pauseCardShowing() == toldPauseCard_) return;
    toldPauseCard_ = fe_.pauseCardShowing();
    js::status(status().c_str());
  }

  void reportLevels() {
    const Bot& bot = *fe_.bot();
    // The same line as the command line's --autoplay prints.
    for (; reported_ < bot.results().size(); ++reported_)
      js::levelResult(levelLine(bot.results()[reported_], bot.figures()[reported_]).c_str());
    if (bot.done() && !botDoneReported_) {
      botDoneReported_ = true;
      js::status(status().c_str());
    }
  }

  AppOptions options_;
  const Registry& registry_;
  CanvasRenderer renderer_;
  AdPlaceholder ads_;
  WebPlatform platform_;
  FrontEnd fe_;
  std::size_t reported_ = 0;
  bool botDoneReported_ = false, toldPauseCard_ = false;

  DrawnFrame shown_;
  bool shownValid_ = false, shownCard_ = false;
  double shownT_ = -1;
};

WebGame* game = nullptr;
std::string statusText, bugReportText;
std::optional<Replay> watched;  // the replay a ?replay= page plays

}  // namespace
}  // namespace eg

extern "C" {

// Starts the game with the page's options (its query parameters). seed is
// decimal text, empty for a seed that differs per visit.
// speed > 1 runs the game that many times faster (to watch the built-in
// player, or for tests).
EMSCRIPTEN_KEEPALIVE int eg_start(const char* seed, int noAds, int autoplay, int ground, int levels,
                                  const char* platform, int speed, const char* skill, int mode) {
  eg::AppOptions o;
  try {
    if (seed && *seed) o.seed = std::stoull(seed);
  } catch (const std::exception&) {
    std::fprintf(stderr, "eightgrounds: seed must be a whole number, not %s\n", seed);
  }
  o.noAds = noAds != 0;
  o.autoplay = autoplay != 0;
  o.ground = std::clamp(ground, 1, 8);
  o.levels = std::max(1, levels);
  o.platform = platform && *platform ? platform : "desktop";
  if (skill && eg::skillProfile(skill)) o.skill = skill;
  o.mode = std::clamp(mode, 0, 4);
  if (o.platform != "desktop" && o.platform != "android" && o.platform != "ios")
    o.platform = "desktop";
  try {
    eg::game = new eg::WebGame(o, speed);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "eightgrounds: %s\n", e.what());
    return 0;
  }
  return 1;
}

// Starts watching the replay file at path (written into the module's files by
// the page) at 1, 2 or 4 times real time. Its own save, seed and platform; no
// advert card.
EMSCRIPTEN_KEEPALIVE int eg_start_replay(const char* path, int speed) {
  std::string error;
  eg::watched.emplace();
  if (!eg::loadReplay(path, *eg::watched, error)) {
    std::fprintf(stderr, "eightgrounds: %s\n", error.c_str());
    return 0;
  }
  std::error_code ec;
  std::filesystem::create_directories(eg::kReplaySaveDir, ec);
  if (!eg::writeSaveFile(eg::kReplaySaveDir, eg::watched->header.save)) {
    std::fprintf(stderr, "eightgrounds: cannot set up a save directory for the replay\n");
    return 0;
  }
  eg::AppOptions o;
  o.platform = eg::watched->header.platform;
  o.seed = eg::watched->header.seed;
  o.noAds = true;
  o.speed = speed;
  try {
    eg::game = new eg::WebGame(o, 1, &*eg::watched);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "eightgrounds: %s\n", e.what());
    return 0;
  }
  return 1;
}

EMSCRIPTEN_KEEPALIVE void eg_make_sounds() {
  eg::WebPlatform::defineSounds(eg::gameRegistry().sounds());
}
EMSCRIPTEN_KEEPALIVE void eg_redraw() {
  if (eg::game) eg::game->redraw();
}
EMSCRIPTEN_KEEPALIVE void eg_resize(int w, int h) {
  if (eg::game) eg::game->resize(w, h);
}
EMSCRIPTEN_KEEPALIVE void eg_pointer(int kind, double x, double y) {
  if (eg::game) eg::game->pointer(kind, x, y);
}
EMSCRIPTEN_KEEPALIVE void eg_key(int down, int code) {
  if (eg::game) eg::game->key(down != 0, code);
}
EMSCRIPTEN_KEEPALIVE void eg_pause(int paused) {
  if (eg::game) eg::game->pause(paused != 0);
}
EMSCRIPTEN_KEEPALIVE void eg_close_pause_card() {
  if (eg::game) eg::game->closePauseCard();
}
// The run so far as a replay file, or "" while watching one.
EMSCRIPTEN_KEEPALIVE const char* eg_bug_report() {
  const std::optional<std::string> report =
      eg::game ? eg::game->frontEnd().bugReport() : std::nullopt;
  eg::bugReportText = report.value_or("");
  return eg::bugReportText.c_str();
}
EMSCRIPTEN_KEEPALIVE void eg_replay_pause() {
  if (eg::game) eg::game->frontEnd().toggleReplayPause();
}
EMSCRIPTEN_KEEPALIVE void eg_replay_speed(int speed) {
  if (eg::game) eg::game->frontEnd().setReplaySpeed(speed);
}
// ?daily: the day's briefing (date empty: today, UTC) over the menu.
EMSCRIPTEN_KEEPALIVE void eg_daily(const char* date) {
  if (eg::game) eg::game->frontEnd().startDailySoon(date ? date : "");
}
// The page's origin answered /api/daily with `date`: the result card offers
// SUBMIT and BOARD, and the DAILY button opens the server's day.
EMSCRIPTEN_KEEPALIVE void eg_daily_server(const char* date) {
  if (eg::game) eg::game->frontEnd().setDailyServer(date ? date : "");
}
// What the player tapped on the result card since the last call: "submit",
// "board" or "" (the page talks to the server).
EMSCRIPTEN_KEEPALIVE const char* eg_daily_action() {
  eg::DailySession* d = eg::game ? eg::game->frontEnd().daily() : nullptr;
  switch (d ? d->takeAction() : eg::DailySession::Action::None) {
    case eg::DailySession::Action::Submit:
      return "submit";
    case eg::DailySession::Action::Board:
      return "board";
    default:
      return "";
  }
}
// The daily run's replay, once it is over ("" before).
EMSCRIPTEN_KEEPALIVE const char* eg_daily_replay() {
  const eg::DailySession* d = eg::game ? eg::game->frontEnd().daily() : nullptr;
  eg::bugReportText = d && d->result() ? d->replayText() : std::string();
  return eg::bugReportText.c_str();
}
// The line under the result card's figures (the rank, a kept submission).
EMSCRIPTEN_KEEPALIVE void eg_daily_status(const char* line) {
  if (eg::DailySession* d = eg::game ? eg::game->frontEnd().daily() : nullptr)
    d->setStatus(line ? line : "");
}

EMSCRIPTEN_KEEPALIVE void eg_play_again() {
  if (eg::game) eg::game->playAgain();
}
EMSCRIPTEN_KEEPALIVE int eg_frame(double seconds) {
  return eg::game ? eg::game->frame(seconds) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* eg_status() {
  eg::statusText = eg::game ? eg::game->status() : "{}";
  return eg::statusText.c_str();
}

}  // extern "C"
