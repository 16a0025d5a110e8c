// Windowed play on desktop: the window, the fixed 30 Hz loop, input, pausing,
// the advert card and screenshots.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <unordered_set>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/app.h"
#include "app/bot.h"
#include "app/daily.h"
#include "app/daily_session.h"
#include "app/replay.h"
#include "app/save_dir.h"
#include "app/window_cards.h"
#include "core/game.h"
#include "runtime/save_writer.h"
#include "runtime/sdl/audio.h"
#include "runtime/sdl/keymap.h"
#include "runtime/sdl/renderer.h"
#include "runtime/sdl/sdl_platform.h"
#include "runtime/window/ad_placeholder.h"
#include "runtime/window/interpolate.h"
#include "runtime/window/pointer_queue.h"

#ifndef EG_ASSET_DIR
#define EG_ASSET_DIR "assets"
#endif

namespace eg {
namespace {

constexpr double kFrameSeconds = 1.0 / 30;
constexpr int kMaxCatchUpFrames = 5;
constexpr int kPausedWaitMs = 250;

// The asset folder: $EG_ASSET_DIR when set (to try new pictures without a
// rebuild), else the build's own, else one beside the executable.
std::string findAssetDir() {
  std::error_code ec;
  if (const char* env = SDL_getenv("EG_ASSET_DIR"); env && *env) return env;
  if (std::filesystem::is_directory(EG_ASSET_DIR, ec)) return EG_ASSET_DIR;
  if (char* base = SDL_GetBasePath()) {
    std::filesystem::path p = std::filesystem::path(base) / "assets";
    SDL_free(base);
    if (std::filesystem::is_directory(p, ec)) return p.string();
  }
  return EG_ASSET_DIR;
}

// A fresh file name in the current directory for a screenshot taken with F12.
std::string screenshotName() {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  std::string name = std::string("eightgrounds-") + stamp + ".png";
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(name, ec); ++n)
    name = std::string("eightgrounds-") + stamp + "-" + std::to_string(n) + ".png";
  return name;
}

// True when the system has a graphics processor to draw with: on Linux, a DRM
// render node. Elsewhere we assume one.
bool hasGpu() {
#ifdef __linux__
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
    if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
#else
  return true;
#endif
}

// A fresh name for a bug report's replay.
std::string bugReportName() {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  return std::string("replay-") + stamp + ".egr";
}

constexpr int kNoticeTicks = 150;  // a notice stays 5 seconds

class WindowedGame {
 public:
  WindowedGame(const AppOptions& options, SDL_Window* window, SDL_Renderer* renderer,
               const Replay* replay = nullptr)
      : options_(options),
        window_(window),
        registry_(gameRegistry()),
        renderer_(renderer, registry_, findAssetDir()),
        ads_(!options.noAds),
        platform_(SdlPlatformSettings{options.platform, options.saveDir}, audio_, ads_),
        replay_(replay) {
    // Saves are written on a thread of their own: a slow disk never holds up a frame.
    platform_.setSaveStore(&saves_);
    // A phone's system may end the program as soon as it has said it is
    // going to the background or ending, before the loop sees the event.
    SDL_AddEventWatch(onSystemEvent, this);
  }
  ~WindowedGame() { SDL_DelEventWatch(onSystemEvent, this); }
  WindowedGame(const WindowedGame&) = delete;
  WindowedGame& operator=(const WindowedGame&) = delete;

  int run() {
    std::string error;
    if (const char* env = SDL_getenv("EG_ASSET_DIR"); env && *env) renderer_.trustAnyPicture();
    // A screenshot shows every picture of its frame; play never waits long for one.
    renderer_.waitForPictures(!options_.screenshot.empty());
    if (!renderer_.init(error)) {
      std::fprintf(stderr, "eightgrounds: %s\n", error.c_str());
      return 1;
    }
    audio_.open(registry_.sounds());
    // The game goes on without a usable save directory, but the player is told.
    if (const std::string why = probeSaveDir(platform_.saveDir()); !why.empty()) {
      saveProblem_ = "Progress cannot be saved: " + why;
      std::fprintf(stderr, "eightgrounds: cannot use save directory %s: %s\n",
                   platform_.saveDir().string().c_str(), why.c_str());
    }
    game_.startSeed = launchSeed(options_);
    World world(registry_, platform_, game_.startSeed);
    world_ = &world;
    // The flight recorder: every run is recorded from its start, so that F9
    // can write a bug report at any moment.
    if (!replay_)
      recorder_.emplace(ReplayHeader{std::string(gameVersion()), options_.platform, game_.startSeed,
                                     readSaveFile(platform_.saveDir())});
    if (!replay_) offerDailyButton();
    startGame(world, game_);
    if (replay_ && replay_->header.daily)
      enterDaily(world, *dailyChallenge(*replay_->header.daily));
    // --daily: the briefing comes up over the menu's first frame.
    dailyAtStart_ = options_.daily;
    if (options_.autoplay && !options_.daily) {
      BotOptions bo =
          botOptionsFor(skillProfile(options_.skill).value_or(*skillProfile("average")));
      bo.seed = options_.botSeed.value_or(game_.startSeed);
      bo.mode = options_.mode;
      bo.ground = options_.ground;
      bo.levels = options_.levels;
      bot_.emplace(world, bo);
    }
    if (replay_) updateOverlay();
    // A renderer that keeps up with the display draws at every refresh,
    // between the last two frames; the software one draws each frame once.
    SDL_RendererInfo ri{};
    const Uint32 smooth = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
    interpolating_ = SDL_GetRendererInfo(SDL_GetRenderer(window_), &ri) == 0 &&
                     (ri.flags & smooth) == smooth && options_.screenshot.empty();
    cur_ = drawnFrame(world);
    prev_ = cur_;
    loop();
    world_ = nullptr;
    saves_.flush();  // every save on disk, and any failure told, before the process ends
    if (recorder_ && !options_.record.empty()) {
      std::string writeError;
      if (!writeFileAtomically(options_.record, recorder_->text(), writeError)) {
        std::fprintf(stderr, "eightgrounds: %s\n", writeError.c_str());
        exitCode_ = 1;
      }
    }
    if (!options_.screenshot.empty() && !shotTaken_) {
      std::fprintf(stderr, "eightgrounds: closed before the screenshot frame; no %s written\n",
                   options_.screenshot.c_str());
      return 1;
    }
    return exitCode_;
  }

 private:
  bool paused() const {
    // Screenshot runs (docs, checks) keep going whatever the window manager does.
    if (!options_.screenshot.empty()) return false;
    return focusLost_ || minimised_ || hidden_ || background_;
  }

  void loop() {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double acc = 0;
    while (running_) {
      waitForEvents(acc, last, freq);
      const Uint64 now = SDL_GetPerformanceCounter();
      const double elapsed = static_cast<double>(now - last) / freq;
      last = now;
      bool stepped = false;
      if (paused() || pauseCard_.showing()) {
        acc = 0;
      } else if (resumed_) {
        // Time spent paused or behind the card is not made up for.
        resumed_ = false;
        acc = 0;
      } else {
        acc = std::min(acc + elapsed, kMaxCatchUpFrames * kFrameSeconds);
        while (running_ && acc >= kFrameSeconds) {
          acc -= kFrameSeconds;
          stepped |= tick();
        }
      }
      saves_.poll();  // a failed save is told as soon as it is known
      if (interpolating_ && !paused() && !ads_.cardShowing()) {
        drawBetween(acc / kFrameSeconds, stepped);
      } else if (stepped || needRender_ || shotDue_ || saveF12_) {
        draw();
      }
    }
  }

  // Draws at t between the last two frames; presenting waits for the display.
  void drawBetween(double t, bool stepped) {
    const bool resized = renderer_.updateLayout();
    if (!resized && !stepped && !needRender_ && !saveF12_ && t == shownT_) {
      SDL_Delay(1);  // nothing new to show yet
      return;
    }
    interpolate(prev_, cur_, t, shown_);
    const Colour clear = clearColour();
    renderer_.render(shown_.commands, shown_.viewX, shown_.viewY, clear, ads_);
    if (saveF12_) {
      const std::string name = screenshotName();
      if (renderer_.saveScreenshot(name)) SDL_Log("eightgrounds: saved %s", name.c_str());
      saveF12_ = false;
    }
    if (!presentUnlessHeld()) return;
    shownT_ = t;
    needRender_ = false;
  }

  // A new screen whose backdrop is still being made keeps the last picture
  // up for a few frames rather than flash the bare clear colour.
  bool presentUnlessHeld() {
    if (!renderer_.complete() && held_ < kHeldFrames) {
      ++held_;
      needRender_ = true;
      return false;
    }
    held_ = 0;
    renderer_.present();
    return true;
  }

  // Sleeps until the next frame is due or an event arrives.
  void waitForEvents(double acc, Uint64 last, double freq) {
    renderer_.pump();  // pictures finished in the background
    int timeout = kPausedWaitMs;
    if (interpolating_ && !paused() && !ads_.cardShowing()) {
      timeout = 0;  // the display's refresh paces the loop
    } else if (!paused()) {
      const double since = static_cast<double>(SDL_GetPerformanceCounter() - last) / freq;
      timeout = static_cast<int>(std::floor((kFrameSeconds - acc - since) * 1000));
    }
    SDL_Event e;
    if (timeout > 0 ? SDL_WaitEventTimeout(&e, timeout) : SDL_PollEvent(&e)) {
      handle(e);
      while (SDL_PollEvent(&e)) handle(e);
    }
  }

  // One 30 Hz tick: a game frame, unless the advert card holds the game.
  // Returns true when the world advanced.
  bool tick() {
    ++ticks_;
    bool advanced = false;
    if (noticeTicks_ > 0 && --noticeTicks_ == 0) updateOverlay();
    if ((bot_ || dailyBot_) && botCards_.tick(ads_)) cardClosed();
    if (replay_) {
      advanced = replayTick();
    } else if (!ads_.cardShowing()) {
      FrameInput in;
      pointer_.take(in);
      in.x = quantisePointer(in.x);
      in.y = quantisePointer(in.y);
      in.keysPressed.swap(keysPressed_);
      in.keysReleased.swap(keysReleased_);
      if (daily_) return dailyTick(std::move(in));
      // Watching the built-in player: it owns the input.
      if (bot_) in = bot_->next();
      if (recorder_) recorder_->add(in);
      std::swap(prev_, cur_);
      world_->frame(in);
      if (!saveProblem_.empty()) drawSaveProblem();
      cur_ = drawnFrame(*world_);
      advanced = true;
      if (std::exchange(game_.daily.tapped, false)) startDaily(todayUtc());
      if (std::exchange(dailyAtStart_, false))
        startDaily(options_.date.empty() ? todayUtc() : options_.date);
      if (world_->quitRequested()) running_ = false;
      if (bot_ && bot_->done() && options_.screenshot.empty()) running_ = false;
      if (bot_ && bot_->done() && !bot_->failure().empty() && exitCode_ == 0) {
        std::fprintf(stderr, "eightgrounds: %s\n", bot_->failure().c_str());
        exitCode_ = bot_->refused() ? 2 : 1;
        running_ = false;
      }
    }
    if (!options_.screenshot.empty() && ticks_ >= options_.screenshotFrame) {
      shotDue_ = true;
      running_ = false;
    }
    return advanced;
  }

  // A replay's frames, `--speed` of them a tick, until it ends or is paused.
  bool replayTick() {
    if (replayPaused_) return false;
    bool advanced = false;
    for (int i = 0; i < options_.speed && replayPos_ < replay_->frames.size(); ++i) {
      if (world_->quitRequested()) break;
      std::swap(prev_, cur_);
      world_->frame(replay_->frames[replayPos_++]);
      cur_ = drawnFrame(*world_);
      advanced = true;
    }
    if (!replayEnded_ && (replayPos_ >= replay_->frames.size() || world_->quitRequested())) {
      replayEnded_ = true;
      updateOverlay();
    }
    return advanced;
  }

  // ---- the daily hunt: a session of its own over the main game, which
  // stands still on the menu meanwhile.

  void offerDailyButton() {
    if (const auto today = dailyChallenge(todayUtc()))
      offerDaily(game_, *today, loadDailyRecord(platform_));
  }

  void startDaily(const std::string& date) {
    const auto c = dailyChallenge(date);
    if (!c) return;
    daily_.emplace(
        *c, platform_,
        [this](const std::filesystem::path& dir) {
          return std::make_unique<SdlPlatform>(SdlPlatformSettings{options_.platform, dir}, audio_,
                                               ads_);
        },
        game_.prefs, drawnFrame(*world_), false);
    if (!daily_->problem().empty()) {
      notice_ = "Daily hunt: " + daily_->problem();
      noticeTicks_ = kNoticeTicks;
      updateOverlay();
      daily_.reset();
      return;
    }
    if (options_.autoplay) {  // watching the built-in player play the day
      BotOptions bo =
          botOptionsFor(skillProfile(options_.skill).value_or(*skillProfile("average")));
      bo.ground = c->ground;
      bo.levels = 1000;
      bo.seed = options_.botSeed.value_or(c->seed);
      bo.store = false;
      dailyBot_.emplace(daily_->world(), bo);
      daily_->play();
    }
    prev_ = cur_ = daily_->drawn();
    needRender_ = true;
  }

  bool dailyTick(FrameInput in) {
    if (dailyBot_ && daily_->phase() == DailySession::Phase::Playing) in = dailyBot_->next();
    std::swap(prev_, cur_);
    daily_->tick(in);
    cur_ = daily_->drawn();
    needRender_ = true;
    if (daily_->world().quitRequested()) running_ = false;
    // The built-in player's run ends the program once its result was seen.
    if (dailyBot_ && daily_->result() && options_.screenshot.empty() && ++dailyResultTicks_ > 90)
      running_ = false;
    if (!options_.screenshot.empty() && ticks_ >= options_.screenshotFrame) {
      shotDue_ = true;
      running_ = false;
    }
    if (daily_->finished()) {
      dailyBot_.reset();
      daily_.reset();
      offerDailyButton();
      prev_ = cur_ = drawnFrame(*world_);
    }
    return true;
  }

  Colour clearColour() const {
    const World* w = daily_ ? &const_cast<DailySession&>(*daily_).world() : world_;
    return w && w->hasRoom() ? w->room().clearColour : kBlack;
  }

  // F9: the replay of the run so far, written beside the save file.
  void writeBugReport() {
    if (!recorder_) return;
    const std::filesystem::path path = platform_.saveDir() / bugReportName();
    std::string error;
    if (writeFileAtomically(path, recorder_->text(), error)) {
      SDL_Log("eightgrounds: bug report written to %s", path.string().c_str());
      notice_ = "Bug report saved: " + path.string();
    } else {
      SDL_Log("eightgrounds: %s", error.c_str());
      notice_ = "Could not save the bug report: " + error;
    }
    noticeTicks_ = kNoticeTicks;
    updateOverlay();
  }

  // The window's own line at the top of the screen: a notice, or what a
  // replay is doing.
  void updateOverlay() {
    std::string line;
    if (noticeTicks_ > 0) {
      line = notice_;
    } else if (replay_) {
      line = "REPLAY " + std::to_string(options_.speed) + "x";
      if (replayEnded_)
        line += "  finished";
      else if (replayPaused_)
        line += "  paused, Space goes on";
      else
        line += "  Space pauses";
    }
    std::vector<DrawCommand> overlay;
    if (!line.empty()) {
      DrawCommand back;
      back.type = DrawCommand::Type::Rect;
      back.layer = Layer::Screen;
      // Below the HUD's top lines, centred, about as wide as the text.
      const double half = std::min(kScreenWidth / 2, 8.5 * static_cast<double>(line.size()) + 20);
      back.x = kScreenWidth / 2 - half, back.y = 78, back.x2 = kScreenWidth / 2 + half;
      back.y2 = 112;
      back.colour = kBlack;
      back.alpha = 0.6;
      overlay.push_back(back);
      DrawCommand text;
      text.type = DrawCommand::Type::Text;
      text.layer = Layer::Screen;
      text.font = registry_.fonts().find("font0");
      text.x = kScreenWidth / 2, text.y = 82;
      text.halign = HAlign::Centre;
      text.colour = kWhite;
      text.text = line;
      overlay.push_back(text);
    }
    renderer_.setOverlay(std::move(overlay));
    needRender_ = true;
  }

  // One line along the bottom of the screen, over whatever the game drew.
  void drawSaveProblem() {
    auto& list = world_->canvas().commands();
    DrawCommand band;
    band.type = DrawCommand::Type::Rect;
    band.layer = Layer::Screen;
    band.x = 0, band.y = 596, band.x2 = kScreenWidth, band.y2 = 640;
    band.colour = {0, 0, 0};
    band.alpha = 0.7;
    list.push_back(band);
    DrawCommand line;
    line.type = DrawCommand::Type::Text;
    line.layer = Layer::Screen;
    line.font = registry_.fonts().find("font0");
    line.x = 12, line.y = 600;
    line.colour = {255, 255, 255};
    line.text = saveProblem_;
    list.push_back(line);
  }

  void draw() {
    const bool resized = renderer_.updateLayout();
    if (!resized && !needRender_ && !shotDue_ && !saveF12_ && !daily_ &&
        renderer_.repeats(*world_, ads_))
      return;  // the window already shows this frame
    if (daily_)
      renderer_.render(cur_.commands, cur_.viewX, cur_.viewY, clearColour(), ads_);
    else
      renderer_.render(*world_, ads_);
    if (pauseCard_.showing()) renderer_.drawPausedCard();
    if (shotDue_) {
      if (!renderer_.saveScreenshot(options_.screenshot)) exitCode_ = 1;
      shotDue_ = false;
      shotTaken_ = true;
    }
    if (saveF12_) {
      const std::string name = screenshotName();
      if (renderer_.saveScreenshot(name)) SDL_Log("eightgrounds: saved %s", name.c_str());
      saveF12_ = false;
    }
    if (!presentUnlessHeld()) return;
    needRender_ = false;
  }

  // ---- events

  static int onSystemEvent(void* self, SDL_Event* e) {
    if (e->type == SDL_APP_WILLENTERBACKGROUND || e->type == SDL_APP_TERMINATING)
      static_cast<WindowedGame*>(self)->saves_.waitUntilWritten();
    return 0;
  }

  void setPauseFlag(bool& flag, bool value) {
    const bool before = paused();
    flag = value;
    const bool after = paused();
    if (before == after) return;
    audio_.pause(after);
    if (after) {
      pointer_.reset();
      keysPressed_.clear();
      keysReleased_.clear();
      pauseCard_.windowAway();
    } else {
      pauseCard_.windowBack();
      if (bot_) pauseCard_.key();  // the built-in player plays on at once
      resumed_ = true;
    }
    needRender_ = true;
  }

  // Window coordinates (points) to layout units, through the letterbox.
  void toLayout(double wx, double wy, double& lx, double& ly) const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &pw, &ph);
    const Letterbox box = Letterbox::fit(pw, ph);
    lx = box.toLayoutX(wx * pw / std::max(ww, 1));
    ly = box.toLayoutY(wy * ph / std::max(wh, 1));
  }

  void pointerEvent(PointerQueue::Kind kind, double wx, double wy) {
    if (paused() || replay_) return;
    if (pauseCard_.showing()) {
      if (kind == PointerQueue::Kind::Down) pauseCard_.press();
      if (kind == PointerQueue::Kind::Up && pauseCard_.release()) cardClosed();
      return;
    }
    double lx, ly;
    toLayout(wx, wy, lx, ly);
    if (!ads_.cardShowing()) {
      pointer_.push(kind, lx, ly);
      return;
    }
    // The card takes all input while it is up.
    if (kind == PointerQueue::Kind::Down) ads_.cardPress();
    if (kind == PointerQueue::Kind::Up && ads_.cardRelease()) cardClosed();
  }

  void cardClosed() {
    // A press the game saw before the card came up ends now.
    if (pointer_.down()) pointer_.push(PointerQueue::Kind::Up, pointer_.x(), pointer_.y());
    resumed_ = true;
    needRender_ = true;
  }

  void keyEvent(const SDL_KeyboardEvent& k) {
    const SDL_Scancode sc = k.keysym.scancode;
    if (k.type == SDL_KEYDOWN) {
      if (k.repeat) return;
      if (sc == SDL_SCANCODE_F11) {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        needRender_ = true;
        return;
      }
      if (sc == SDL_SCANCODE_F12) {
        saveF12_ = true;
        return;
      }
      if (sc == SDL_SCANCODE_F9) {
        writeBugReport();
        return;
      }
      if (replay_ && sc == SDL_SCANCODE_SPACE) {
        replayPaused_ = !replayPaused_;
        updateOverlay();
        return;
      }
    }
    if (k.type == SDL_KEYDOWN && !paused() && pauseCard_.key()) {
      cardKeys_.insert(sc);  // its release belongs to the card too
      cardClosed();
      return;
    }
    if (replay_) return;  // the replay owns the game's input
    const int code = gameKeyCode(sc);
    if (code == 0 || paused()) return;
    if (k.type == SDL_KEYDOWN) {
      if (ads_.cardShowing()) {
        cardKeys_.insert(sc);  // its release belongs to the card too
        if (code == kKeyBack && ads_.cardBack()) cardClosed();
        needRender_ = true;
        return;
      }
      keysPressed_.push_back(code);
    } else {
      if (cardKeys_.erase(sc)) return;
      keysReleased_.push_back(code);
    }
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        running_ = false;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        setPauseFlag(background_, true);
        saves_.flush();  // the system may end a program in the background without warning
        break;
      case SDL_APP_WILLENTERFOREGROUND:
      case SDL_APP_DIDENTERFOREGROUND:
        setPauseFlag(background_, false);
        break;
      case SDL_RENDER_DEVICE_RESET:
        renderer_.dropTextures();
        needRender_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            setPauseFlag(focusLost_, true);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            setPauseFlag(focusLost_, false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            setPauseFlag(minimised_, true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            setPauseFlag(minimised_, false);
            break;
          case SDL_WINDOWEVENT_HIDDEN:
            setPauseFlag(hidden_, true);
            break;
          case SDL_WINDOWEVENT_SHOWN:
            setPauseFlag(hidden_, false);
            break;
          case SDL_WINDOWEVENT_CLOSE:
            running_ = false;
            break;
          default:  // resized, exposed, moved to another display...
            needRender_ = true;
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        keyEvent(e.key);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touch is handled from the finger events; skip its mouse echo.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        pointerEvent(
            e.type == SDL_MOUSEBUTTONDOWN ? PointerQueue::Kind::Down : PointerQueue::Kind::Up,
            e.button.x, e.button.y);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        // The game reads the pointer only while it is down: a mouse moved
        // with no button held changes nothing and stays out of replays.
        if (!(e.motion.state & SDL_BUTTON_LMASK)) break;
        pointerEvent(PointerQueue::Kind::Move, e.motion.x, e.motion.y);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // One pointer: the first finger down drives it until it lifts.
        const SDL_TouchFingerEvent& t = e.tfinger;
        if (t.touchId == SDL_MOUSE_TOUCHID) break;  // a mouse posing as a finger
        if (e.type == SDL_FINGERDOWN) {
          if (finger_) break;
          finger_ = t.fingerId;
        } else if (!finger_ || *finger_ != t.fingerId) {
          break;
        }
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        const auto kind = e.type == SDL_FINGERDOWN ? PointerQueue::Kind::Down
                          : e.type == SDL_FINGERUP ? PointerQueue::Kind::Up
                                                   : PointerQueue::Kind::Move;
        if (e.type == SDL_FINGERUP) finger_.reset();
        pointerEvent(kind, static_cast<double>(t.x) * ww, static_cast<double>(t.y) * wh);
        break;
      }
      default:
        break;
    }
  }

  const AppOptions& options_;
  SDL_Window* window_;
  const Registry& registry_;
  SdlRenderer renderer_;
  static constexpr int kHeldFrames = 6;
  int held_ = 0;  // frames not shown in a row while a backdrop is made
  SdlAudio audio_;
  AdPlaceholder ads_;
  SdlPlatform platform_;
  BackgroundSaveStore saves_;  // set as platform_'s save store
  Game game_;
  World* world_ = nullptr;
  std::optional<Bot> bot_;  // --autoplay: the built-in player at the controls
  BotCardCloser botCards_;
  PauseCard pauseCard_;
  const Replay* replay_;  // --replay: the input comes from here
  std::size_t replayPos_ = 0;
  bool replayPaused_ = false, replayEnded_ = false;
  std::optional<ReplayRecorder> recorder_;  // the flight recorder
  std::optional<DailySession> daily_;       // a daily run under way
  std::optional<Bot> dailyBot_;             // --autoplay --daily: its player
  int dailyResultTicks_ = 0;
  bool dailyAtStart_ = false;
  std::string notice_;
  int noticeTicks_ = 0;

  PointerQueue pointer_;
  std::vector<int> keysPressed_, keysReleased_;
  std::unordered_set<int> cardKeys_;
  std::optional<SDL_FingerID> finger_;
  bool running_ = true, needRender_ = true, resumed_ = false;
  bool interpolating_ = false;     // drawing between frames at the display's rate
  DrawnFrame prev_, cur_, shown_;  // the last two frames, and what was drawn
  double shownT_ = -1;
  bool focusLost_ = false, minimised_ = false, hidden_ = false, background_ = false;
  bool shotDue_ = false, shotTaken_ = false, saveF12_ = false;
  int ticks_ = 0;
  int exitCode_ = 0;
  std::string saveProblem_;  // why progress cannot be saved, shown on screen
};

}  // namespace

int runWindowed(const AppOptions& given) {
#ifdef __GLIBC__
  // Pictures come and go in blocks of megabytes. With a fixed threshold each
  // is mapped on its own and handed back whole when freed; glibc otherwise
  // raises the threshold after the first large free and keeps later pictures
  // in its heap, whose freed space it seldom gives back.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  // Watching a replay: its own save file in a directory of its own (the
  // player's save is never touched), its seed and platform, no advert card
  // (adverts never change the game).
  AppOptions options = given;
  std::optional<Replay> replay;
  std::optional<TempDir> replayDir;
  if (!options.replay.empty()) {
    std::string error;
    replay.emplace();
    if (!loadReplay(options.replay, *replay, error)) {
      std::fprintf(stderr, "eightgrounds: %s\n", error.c_str());
      return 2;
    }
    replayDir.emplace();
    if (replayDir->path().empty() || !writeSaveFile(replayDir->path(), replay->header.save)) {
      std::fprintf(stderr, "eightgrounds: cannot set up a save directory for the replay\n");
      return 2;
    }
    options.saveDir = replayDir->path().string();
    options.platform = replay->header.platform;
    options.seed = replay->header.seed;
    options.noAds = true;
    options.autoplay = false;
    // A daily run plays from its day's start and nothing else.
    if (const std::string why = dailyStartProblem(*replay); !why.empty()) {
      std::fprintf(stderr, "eightgrounds: %s: %s\n", options.replay.c_str(), why.c_str());
      return 2;
    }
  }
  if (options.daily && !options.date.empty() && !dailyChallenge(options.date)) {
    std::fprintf(stderr, "eightgrounds: --date must be a date written YYYY-MM-DD, not '%s'\n",
                 options.date.c_str());
    return 2;
  }
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  const bool gpu = hasGpu();
  if (!gpu) {
    // With no graphics processor, OpenGL would run on the CPU through Mesa's
    // llvmpipe, which costs several times the memory and CPU time of SDL's
    // own software renderer. A renderer chosen in SDL_RENDER_DRIVER wins.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the click that focuses also plays
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "eightgrounds: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  IMG_Init(IMG_INIT_PNG);
  int code = 1;
  SDL_Window* window =
      SDL_CreateWindow("Eight Grounds", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight),
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "eightgrounds: cannot open a window: %s\n", SDL_GetError());
  } else {
    SDL_SetWindowMinimumSize(window, static_cast<int>(kScreenWidth / 4),
                             static_cast<int>(kScreenHeight / 4));
    SDL_Renderer* renderer =
        gpu ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
            : nullptr;
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
      std::fprintf(stderr, "eightgrounds: cannot draw in the window: %s\n", SDL_GetError());
    } else {
      try {
        WindowedGame game(options, window, renderer, replay ? &*replay : nullptr);
        code = game.run();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "eightgrounds: %s\n", e.what());
        code = 1;
      }
      SDL_DestroyRenderer(renderer);
    }
    SDL_DestroyWindow(window);
  }
  IMG_Quit();
  SDL_Quit();
  return code;
}

}  // namespace eg
