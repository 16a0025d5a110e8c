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
#include <set>
#include <string>

#include "app/app.h"
#include "app/bot.h"
#include "app/bot_skill.h"
#include "core/game.h"
#include "runtime/web/canvas_renderer.h"
#include "runtime/web/js.h"
#include "runtime/web/web_platform.h"
#include "runtime/window/ad_placeholder.h"
#include "runtime/window/interpolate.h"
#include "runtime/window/pointer_queue.h"

namespace eg {
namespace {

constexpr double kFrameSeconds = 1.0 / 30;
constexpr int kKeyBack = 8;  // Escape, or a phone's back gesture
constexpr int kMaxCatchUpFrames = 5;

class WebGame {
 public:
  WebGame(const AppOptions& options, int speed)
      : options_(options),
        speed_(std::clamp(speed, 1, 64)),
        registry_(gameRegistry()),
        renderer_(registry_),
        ads_(!options.noAds),
        platform_(WebPlatformSettings{options.platform, "/save"}, ads_) {
    renderer_.init();
    start();
  }

  // Draw again at the next animation frame even if nothing changed (a
  // picture the last one lacked has arrived).
  void redraw() { shownValid_ = false; }

  void resize(int w, int h) {
    renderer_.resize(w, h);
    shownValid_ = false;
  }

  // Pointer events in canvas pixels. The advert card takes all input while
  // it is up.
  void pointer(int kind, double px, double py) {
    if (paused_ || over_) return;
    const Letterbox& box = renderer_.letterbox();
    const double lx = box.toLayoutX(px), ly = box.toLayoutY(py);
    const auto k = kind == 0   ? PointerQueue::Kind::Down
                   : kind == 1 ? PointerQueue::Kind::Up
                               : PointerQueue::Kind::Move;
    if (!ads_.cardShowing()) {
      pointer_.push(k, lx, ly);
      return;
    }
    if (k == PointerQueue::Kind::Down) ads_.cardPress();
    if (k == PointerQueue::Kind::Up && ads_.cardRelease()) cardClosed();
  }

  void key(bool down, int code) {
    if (paused_ || over_ || code == 0) return;
    if (down) {
      if (ads_.cardShowing()) {
        cardKeys_.insert(code);  // its release belongs to the card too
        if (code == kKeyBack && ads_.cardBack()) cardClosed();
        return;
      }
      keysPressed_.push_back(code);
    } else {
      if (cardKeys_.erase(code)) return;
      keysReleased_.push_back(code);
    }
  }

  void pause(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
      pointer_.reset();
      keysPressed_.clear();
      keysReleased_.clear();
    }
    acc_ = 0;  // time spent paused is not made up for
  }

  // Tap on the card shown after the game quit: play on from the start.
  void playAgain() {
    if (!over_) return;
    over_ = false;
    start();
  }

  // Advances by the seconds since the last call and draws. Returns the number
  // of simulation frames run.
  int frame(double seconds) {
    int ran = 0;
    if (!paused_ && !over_) {
      acc_ = std::min(acc_ + std::max(0.0, seconds) * speed_,
                      kMaxCatchUpFrames * speed_ * kFrameSeconds);
      while (acc_ >= kFrameSeconds && !over_) {
        acc_ -= kFrameSeconds;
        if (tick()) ++ran;
      }
    }
    // Between the last two frames, except where the game stands still
    // (paused, or behind the advert card).
    const double t = paused_ || over_ || ads_.cardShowing() ? 1 : acc_ / kFrameSeconds;
    if (ran == 0 && shownValid_ && t == shownT_ && ads_.cardShowing() == shownCard_) return 0;
    interpolate(prev_, cur_, t, shown_);
    const Colour clear = world_->hasRoom() ? world_->room().clearColour : kBlack;
    renderer_.render(shown_.commands, shown_.viewX, shown_.viewY, clear, ads_);
    shownValid_ = true;
    shownT_ = t;
    shownCard_ = ads_.cardShowing();
    return ran;
  }

  // Why the last save of progress failed; empty once one has succeeded.
  const std::string& saveProblem() const { return platform_.saveFailure(); }

  std::string status() const {
    std::string s = "{\"frame\":" + std::to_string(world_->frameCount()) + ",\"room\":\"" +
                    (world_->hasRoom() ? world_->room().name : std::string()) + "\"" +
                    ",\"paused\":" + (paused_ ? "true" : "false") +
                    ",\"over\":" + (over_ ? "true" : "false") +
                    ",\"card\":" + (ads_.cardShowing() ? "true" : "false") +
                    ",\"banner\":" + (ads_.bannerVisible() ? "true" : "false") +
                    ",\"autoplayDone\":" + (bot_ && bot_->done() ? "true" : "false");
    if (const double* gold = game_->state.field("gold")) s += ",\"gold\":" + std::to_string(*gold);
    s += "}";
    return s;
  }

 private:
  void start() {
    bot_.reset();
    world_.reset();
    game_ = std::make_unique<Game>();
    game_->startSeed = launchSeed(options_);
    world_ = std::make_unique<World>(registry_, platform_, game_->startSeed);
    startGame(*world_, *game_);
    if (options_.autoplay) {
      // The same player as the command line's --autoplay.
      BotOptions bo =
          botOptionsFor(skillProfile(options_.skill).value_or(*skillProfile("average")));
      bo.seed = game_->startSeed;
      bo.mode = options_.mode;
      bo.ground = options_.ground;
      bo.levels = options_.levels;
      bot_.emplace(*world_, bo);
    }
    reported_ = 0;
    acc_ = 0;
    pointer_ = PointerQueue{};
    keysPressed_.clear();
    keysReleased_.clear();
    cur_ = drawnFrame(*world_);
    prev_ = cur_;
    shownValid_ = false;
  }

  // One 30 Hz tick: a game frame, unless the advert card holds the game.
  bool tick() {
    if (ads_.cardShowing()) return false;
    FrameInput in;
    pointer_.take(in);
    in.keysPressed.swap(keysPressed_);
    in.keysReleased.swap(keysReleased_);
    if (bot_) in = bot_->next();  // watching the built-in player: it owns the input
    std::swap(prev_, cur_);
    world_->frame(in);
    cur_ = drawnFrame(*world_);
    if (bot_) reportLevels();
    if (world_->quitRequested()) {
      // A page cannot close itself: the page says the game is over and a
      // tap starts it again.
      over_ = true;
      js::status(status().c_str());
    }
    return true;
  }

  void reportLevels() {
    for (; reported_ < bot_->results().size(); ++reported_) {
      const LevelResult& r = bot_->results()[reported_];
      char line[256];
      std::snprintf(line, sizeof line,
                    "{\"ground\":%d,\"level\":%d,\"won\":%s,\"frames\":%lld,\"kills\":%lld,"
                    "\"gold\":%lld,\"score\":%lld}",
                    r.ground, r.level, r.won ? "true" : "false", static_cast<long long>(r.frames),
                    std::llround(r.kills), std::llround(r.gold), std::llround(r.score));
      js::levelResult(line);
    }
    if (bot_->done() && !botDoneReported_) {
      botDoneReported_ = true;
      js::status(status().c_str());
    }
  }

  void cardClosed() {
    // A press the game saw before the card came up ends now.
    if (pointer_.down()) pointer_.push(PointerQueue::Kind::Up, pointer_.x(), pointer_.y());
    acc_ = 0;
  }

  AppOptions options_;
  int speed_;  // simulation frames per 30th of a second: 1 to play, more to watch a test
  const Registry& registry_;
  CanvasRenderer renderer_;
  AdPlaceholder ads_;
  WebPlatform platform_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<World> world_;
  std::optional<Bot> bot_;
  std::size_t reported_ = 0;
  bool botDoneReported_ = false;

  PointerQueue pointer_;
  std::vector<int> keysPressed_, keysReleased_;
  std::set<int> cardKeys_;
  double acc_ = 0;
  bool paused_ = false, over_ = false;

  DrawnFrame prev_, cur_, shown_;
  bool shownValid_ = false, shownCard_ = false;
  double shownT_ = -1;
};

WebGame* game = nullptr;
std::string statusText;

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
EMSCRIPTEN_KEEPALIVE void eg_play_again() {
  if (eg::game) eg::game->playAgain();
}
EMSCRIPTEN_KEEPALIVE int eg_frame(double seconds) {
  return eg::game ? eg::game->frame(seconds) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* eg_save_problem() {
  return eg::game ? eg::game->saveProblem().c_str() : "";
}
EMSCRIPTEN_KEEPALIVE const char* eg_status() {
  eg::statusText = eg::game ? eg::game->status() : "{}";
  return eg::statusText.c_str();
}

}  // extern "C"
