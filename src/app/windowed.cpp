// Windowed play on desktop: the window, its event pump, drawing and
// screenshots. What it shares with the page (the fixed step, pausing, the
// cards, the recorder, replays) is the front end's.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/app.h"
#include "app/cpu_watch.h"
#include "app/daily.h"
#include "app/daily_link.h"
#include "app/front_end.h"
#include "app/replay.h"
#include "app/save_dir.h"
#include "runtime/save_writer.h"
#include "runtime/sdl/audio.h"
#include "runtime/sdl/keymap.h"
#include "runtime/sdl/renderer.h"
#include "runtime/sdl/sdl_platform.h"
#include "runtime/sdl/window_size.h"
#include "runtime/window/full_screen.h"

#ifndef EG_ASSET_DIR
#define EG_ASSET_DIR "assets"
#endif

namespace eg {
namespace {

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

class WindowedGame final : FrontEnd::Hooks {
 public:
  // `fromBoard`: the replay is a board's run, and the back key returns to the game.
  WindowedGame(const AppOptions& options, SDL_Window* window, SDL_Renderer* renderer,
               const Replay* replay = nullptr, bool fromBoard = false)
      : options_(options),
        window_(window),
        registry_(gameRegistry()),
        renderer_(renderer, registry_, findAssetDir()),
        ads_(!options.noAds),
        platform_(SdlPlatformSettings{options.platform, options.saveDir}, audio_, ads_),
        fe_(options, registry_, platform_, ads_, replay),
        fromBoard_(fromBoard) {
    // Saves are written on a thread of their own: a slow disk never holds up a frame.
    platform_.setSaveStore(&saves_);
    fe_.setHooks(this);
    // A phone's system may end the program as soon as it has said it is
    // going to the background or ending, before the loop sees the event.
    SDL_AddEventWatch(onSystemEvent, this);
  }
  ~WindowedGame() override { SDL_DelEventWatch(onSystemEvent, this); }
  WindowedGame(const WindowedGame&) = delete;
  WindowedGame& operator=(const WindowedGame&) = delete;

  // A board's run the player asked to watch (its replay text), once run() returned.
  std::optional<std::string> takeWatch() { return std::exchange(watch_, std::nullopt); }
  // The player left a board's run with the back key: the game goes on.
  bool backToGame() const { return backToGame_; }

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
      fe_.setSaveProblem("Progress cannot be saved: " + why);
      std::fprintf(stderr, "eightgrounds: cannot use save directory %s: %s\n",
                   platform_.saveDir().string().c_str(), why.c_str());
    }
    // One game a save directory: a second is told on a card, and plays nothing.
    bool busy = false;
    dirLock_ = SaveDirLock::take(platform_.saveDir(), error, &busy);
    if (busy) {
      std::fprintf(stderr, "eightgrounds: %s\n", error.c_str());
      const std::string card =
          "Eight Grounds is already open: " + error + ".\n\nClose the other game to play here.";
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Eight Grounds", card.c_str(), window_);
      return 2;
    }
    fe_.start();
    if (!fe_.watchingReplay()) startBoardClient();
    fe_.game().keyboard = true;  // a window always comes with one
    if (fromBoard_) fe_.notice("A run from the board: Esc returns to the game");
    // A renderer that keeps up with the display draws at every refresh,
    // between the last two frames; the software one draws each frame once.
    SDL_RendererInfo ri{};
    const Uint32 smooth = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
    interpolating_ = SDL_GetRendererInfo(SDL_GetRenderer(window_), &ri) == 0 &&
                     (ri.flags & smooth) == smooth && options_.screenshot.empty();
    loop();
    saves_.flush();  // every save on disk, and any failure told, before the process ends
    if (fe_.recorder() && !options_.record.empty()) {
      std::string writeError;
      if (!writeFileAtomically(options_.record, fe_.recorder()->text(), writeError)) {
        std::fprintf(stderr, "eightgrounds: %s\n", writeError.c_str());
        exitCode_ = 1;
      }
    }
    if (!options_.screenshot.empty() && !shotTaken_ && !watch_) {
      std::fprintf(stderr, "eightgrounds: closed before the screenshot frame; no %s written\n",
                   options_.screenshot.c_str());
      return 1;
    }
    return exitCode_;
  }

 private:
  bool paused() const { return fe_.away(); }
  bool running() const { return running_ && !fe_.over(); }

  void loop() {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (running()) {
      waitForEvents(last, freq);
      const Uint64 now = SDL_GetPerformanceCounter();
      const double elapsed = static_cast<double>(now - last) / freq;
      last = now;
      const bool stepped = fe_.advance(elapsed) > 0;
      if (cpuWatch_.on()) cpuWatch_.turn(levelRunning(fe_.world()));
      watchWindowSize();
      saves_.poll();  // a failed save is told as soon as it is known
      if (interpolating_ && !paused() && !ads_.cardShowing()) {
        drawBetween(fe_.betweenFrames(), stepped);
      } else if (stepped || fe_.needsDraw() || shotDue_ || saveF12_) {
        draw();
      }
    }
  }

  // Draws at t between the last two frames; presenting waits for the display.
  void drawBetween(double t, bool stepped) {
    const bool resized = renderer_.updateLayout();
    if (!resized && !stepped && !fe_.needsDraw() && !saveF12_ && t == shownT_) {
      SDL_Delay(1);  // nothing new to show yet
      return;
    }
    interpolate(fe_.previousFrame(), fe_.currentFrame(), t, shown_);
    const World& world = fe_.world();
    const Colour clear = world.hasRoom() ? world.room().clearColour : kBlack;
    renderer_.render(shown_.commands, shown_.viewX, shown_.viewY, clear, ads_);
    saveScreenshotF12();
    if (!presentUnlessHeld()) return;
    shownT_ = t;
    fe_.drawn();
  }

  // A new screen whose backdrop is still being made keeps the last picture
  // up for a few frames rather than flash the bare clear colour.
  bool presentUnlessHeld() {
    if (!renderer_.complete() && held_ < kHeldFrames) {
      ++held_;
      fe_.wantDraw();
      return false;
    }
    held_ = 0;
    renderer_.present();
    return true;
  }

  // Sleeps until the next frame is due or an event arrives.
  void waitForEvents(Uint64 last, double freq) {
    renderer_.pump();  // pictures finished in the background
    int timeout = kPausedWaitMs;
    if (interpolating_ && !paused() && !ads_.cardShowing()) {
      timeout = 0;  // the display's refresh paces the loop
    } else if (!paused()) {
      const double since = static_cast<double>(SDL_GetPerformanceCounter() - last) / freq;
      timeout = static_cast<int>(std::floor((fe_.untilNextTick() - since) * 1000));
    }
    SDL_Event e;
    if (timeout > 0 ? SDL_WaitEventTimeout(&e, timeout) : SDL_PollEvent(&e)) {
      handle(e);
      while (SDL_PollEvent(&e)) handle(e);
    }
  }

  // After every tick: the built-in player's end, and the screenshot's frame.
  void ticked(bool ran) override {
    if (link_) {
      link_->tick();
      if (auto run = link_->takeWatch()) watch_ = std::move(*run), running_ = false;
    }
    const Bot* bot = fe_.bot();
    if (ran && bot && bot->done()) {
      if (options_.screenshot.empty()) running_ = false;
      if (!bot->failure().empty() && exitCode_ == 0) {
        std::fprintf(stderr, "eightgrounds: %s\n", bot->failure().c_str());
        exitCode_ = bot->refused() ? 2 : 1;
        running_ = false;
      }
    }
    if (fe_.dailyAutoplayDone() && options_.screenshot.empty()) running_ = false;
    if (!options_.screenshot.empty() && fe_.ticks() >= options_.screenshotFrame) {
      shotDue_ = true;
      running_ = false;
    }
    if (!running_) fe_.stop();
  }

  void overlayChanged() override { renderer_.setOverlay(fe_.overlayCommands()); }

  std::unique_ptr<Platform> dailyPlatform(const std::filesystem::path& dir) override {
    return std::make_unique<SdlPlatform>(SdlPlatformSettings{options_.platform, dir}, audio_, ads_);
  }

  // The board server of --server or settings.ini's server=, when one is set.
  void startBoardClient() {
    const std::string server =
        options_.server.empty() ? loadDailyIdentity(platform_).server : options_.server;
    if (server.empty()) return;
    std::string error;
    const auto url = parseServerUrl(server, error);
    if (!url) {
      std::fprintf(stderr, "eightgrounds: the board server is not used: %s\n", error.c_str());
      fe_.notice("Board server not used: " + error);
      return;
    }
    net_.emplace(*url, platform_.saveDir() / kDailyQueueFileName);
    link_.emplace(fe_, platform_, *net_);
    link_->start();
    SDL_StartTextInput();
  }

  // F9: the replay of the run so far, written beside the save file.
  void writeBugReport() {
    const std::optional<std::string> report = fe_.bugReport();
    if (!report) return;
    const std::filesystem::path path = platform_.saveDir() / bugReportName();
    std::string error;
    if (writeFileAtomically(path, *report, error)) {
      SDL_Log("eightgrounds: bug report written to %s", path.string().c_str());
      fe_.notice("Bug report saved: " + path.string());
    } else {
      SDL_Log("eightgrounds: %s", error.c_str());
      fe_.notice("Could not save the bug report: " + error);
    }
  }

  void saveScreenshotF12() {
    if (!saveF12_) return;
    const std::string name = screenshotName();
    if (renderer_.saveScreenshot(name)) SDL_Log("eightgrounds: saved %s", name.c_str());
    saveF12_ = false;
  }

  void draw() {
    const bool resized = renderer_.updateLayout();
    const World& world = fe_.world();
    if (!resized && !fe_.needsDraw() && !shotDue_ && !saveF12_ && renderer_.repeats(world, ads_))
      return;  // the window already shows this frame
    renderer_.render(world, ads_);
    if (fe_.pauseCardShowing()) renderer_.drawPausedCard();
    if (shotDue_) {
      if (!renderer_.saveScreenshot(options_.screenshot)) exitCode_ = 1;
      shotDue_ = false;
      shotTaken_ = true;
    }
    saveScreenshotF12();
    if (!presentUnlessHeld()) return;
    fe_.drawn();
  }

  // ---- events

  static int onSystemEvent(void* self, SDL_Event* e) {
    if (e->type == SDL_APP_WILLENTERBACKGROUND || e->type == SDL_APP_TERMINATING)
      static_cast<WindowedGame*>(self)->saves_.waitUntilWritten();
    return 0;
  }

  void setPauseFlag(bool& flag, bool value) {
    flag = value;
    // Screenshot runs (docs, checks) keep going whatever the window manager does.
    const bool away =
        options_.screenshot.empty() && (focusLost_ || minimised_ || hidden_ || background_);
    if (fe_.setAway(away)) audio_.pause(away);
  }

  // ---- full screen (see full_screen.h)

  void toggleFullScreen() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    switch (fullScreen_.toggle({ww, wh})) {
      case FullScreen::Step::AskWindowSystem:
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        break;
      case FullScreen::Step::LeaveWindowSystem:
        SDL_SetWindowFullscreen(window_, 0);
        break;
      case FullScreen::Step::RestoreWindow: {
        const PixelSize back = fullScreen_.windowedSize();
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, back.w, back.h);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
        break;
      }
      default:
        break;
    }
    sizeDirty_ = true;
    fe_.wantDraw();
  }

  // The window system's report of the window's size, asked for when it may
  // have changed (after window events, while a full screen is pending) and
  // about once a second besides; the letterbox follows it.
  void watchWindowSize() {
    if (!sizeDirty_ && !fullScreen_.pending() && ++sinceSizeCheck_ < 30) return;
    sizeDirty_ = false;
    sinceSizeCheck_ = 0;
    const PixelSize real = windowSystemSize(window_);
    if (!(real == realSize_)) {
      realSize_ = real;
      renderer_.setRealSize(real);
      fe_.wantDraw();
    }
    SDL_Rect d{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &d) != 0) return;
    if (fullScreen_.frame(real, {d.w, d.h}) != FullScreen::Step::MakeByHand) return;
    // No window manager took the request: a borderless window over the
    // whole display does the same.
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, d.x, d.y);
    SDL_SetWindowSize(window_, d.w, d.h);
    sizeDirty_ = true;
  }

  // Window coordinates (points) to layout units, through the letterbox.
  void toLayout(double wx, double wy, double& lx, double& ly) const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &pw, &ph);
    const Letterbox& box = renderer_.letterbox();
    lx = box.toLayoutX(wx * pw / std::max(ww, 1));
    ly = box.toLayoutY(wy * ph / std::max(wh, 1));
  }

  void pointerEvent(PointerQueue::Kind kind, double wx, double wy) {
    double lx, ly;
    toLayout(wx, wy, lx, ly);
    fe_.pointer(kind, lx, ly);
  }

  void keyEvent(const SDL_KeyboardEvent& k) {
    const SDL_Scancode sc = k.keysym.scancode;
    const bool windowKey =
        sc == SDL_SCANCODE_F9 || sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12;
    if (link_ && link_->typing() &&
        !windowKey) {  // the name card takes the keys (text: SDL_TEXTINPUT)
      if (k.type == SDL_KEYDOWN && sc == SDL_SCANCODE_BACKSPACE) link_->erase();
      if (k.type == SDL_KEYDOWN && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER))
        link_->enter();
      if (k.type == SDL_KEYDOWN && sc == SDL_SCANCODE_ESCAPE) link_->cancel();
      return;
    }
    if (fromBoard_ && k.type == SDL_KEYDOWN && gameKeyCode(sc) == kKeyBack) {
      running_ = false;  // back to the game from a board's run
      backToGame_ = true;
      return;
    }
    if (k.type == SDL_KEYDOWN) {
      if (k.repeat) return;
      if (sc == SDL_SCANCODE_F11) {
        toggleFullScreen();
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
      if (fe_.watchingReplay() && sc == SDL_SCANCODE_SPACE) {
        fe_.toggleReplayPause();
        return;
      }
    }
    fe_.key(k.type == SDL_KEYDOWN, gameKeyCode(sc));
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
        fe_.wantDraw();
        break;
      case SDL_WINDOWEVENT:
        windowEvent(e.window);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        keyEvent(e.key);
        break;
      case SDL_TEXTINPUT:
        if (link_) link_->type(e.text.text);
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
      case SDL_FINGERUP:
        fingerEvent(e.type, e.tfinger);
        break;
      default:
        break;
    }
  }

  void windowEvent(const SDL_WindowEvent& w) {
    sizeDirty_ = true;
    // The window's comings and goings, each setting whether it is away.
    static constexpr struct {
      Uint8 event;
      bool WindowedGame::*flag;
      bool away;
    } kAway[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, &WindowedGame::focusLost_, true},
        {SDL_WINDOWEVENT_FOCUS_GAINED, &WindowedGame::focusLost_, false},
        {SDL_WINDOWEVENT_MINIMIZED, &WindowedGame::minimised_, true},
        {SDL_WINDOWEVENT_RESTORED, &WindowedGame::minimised_, false},
        {SDL_WINDOWEVENT_MAXIMIZED, &WindowedGame::minimised_, false},
        {SDL_WINDOWEVENT_HIDDEN, &WindowedGame::hidden_, true},
        {SDL_WINDOWEVENT_SHOWN, &WindowedGame::hidden_, false},
    };
    for (const auto& a : kAway)
      if (w.event == a.event) return setPauseFlag(this->*a.flag, a.away);
    if (w.event == SDL_WINDOWEVENT_CLOSE)
      running_ = false;
    else
      fe_.wantDraw();  // resized, exposed, moved to another display...
  }

  // One pointer: the first finger down drives it until it lifts.
  void fingerEvent(Uint32 type, const SDL_TouchFingerEvent& t) {
    if (t.touchId == SDL_MOUSE_TOUCHID) return;  // a mouse posing as a finger
    if (type == SDL_FINGERDOWN) {
      if (finger_) return;
      finger_ = t.fingerId;
    } else if (!finger_ || *finger_ != t.fingerId) {
      return;
    }
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const auto kind = type == SDL_FINGERDOWN ? PointerQueue::Kind::Down
                      : type == SDL_FINGERUP ? PointerQueue::Kind::Up
                                             : PointerQueue::Kind::Move;
    if (type == SDL_FINGERUP) finger_.reset();
    pointerEvent(kind, static_cast<double>(t.x) * ww, static_cast<double>(t.y) * wh);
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
  FrontEnd fe_;
  bool fromBoard_ = false, backToGame_ = false;
  std::optional<DailyNet> net_;       // the board server's client, when one is set
  std::optional<DailyLink> link_;     // its ties to the daily cards
  std::optional<std::string> watch_;  // a board's run to watch next

  std::optional<SDL_FingerID> finger_;
  bool running_ = true;
  bool interpolating_ = false;  // drawing between frames at the display's rate
  DrawnFrame shown_;            // what was drawn between the last two frames
  double shownT_ = -1;
  bool focusLost_ = false, minimised_ = false, hidden_ = false, background_ = false;
  FullScreen fullScreen_;
  PixelSize realSize_;
  bool sizeDirty_ = true;
  int sinceSizeCheck_ = 0, windowedX_ = 0, windowedY_ = 0;
  bool shotDue_ = false, shotTaken_ = false, saveF12_ = false;
  int exitCode_ = 0;
  std::optional<SaveDirLock> dirLock_;  // held while this game plays
  CpuWatch cpuWatch_;                   // $EG_CPU_REPORT: the figures scripts' account
};

// Sets `options` up to watch `replay`: its own save file in a directory of
// its own (the player's save is never touched), its seed and platform, no
// advert card (adverts never change the game). Empty, or why it cannot be.
std::string watchReplay(AppOptions& options, const Replay& replay, std::optional<TempDir>& dir) {
  dir.emplace();
  if (dir->path().empty() || !writeSaveFile(dir->path(), replay.header.save))
    return "cannot set up a save directory for the replay";
  options.saveDir = dir->path().string();
  options.platform = replay.header.platform;
  options.seed = replay.header.seed;
  options.noAds = true;
  options.autoplay = false;
  options.daily = false;
  // A daily run plays from its day's start and nothing else.
  return dailyStartProblem(replay);
}

// The game in the window; a run the player picks on the board is watched in
// the same window, and the back key returns to the game (at its menu).
int playAndWatch(const AppOptions& options, SDL_Window* window, SDL_Renderer* renderer,
                 const Replay* replay) {
  AppOptions playing = options;
  for (;;) {
    std::optional<std::string> watch;
    int code = 0;
    {
      WindowedGame game(playing, window, renderer, replay);
      code = game.run();
      watch = game.takeWatch();
    }
    if (!watch) return code;
    Replay seen;
    std::string error;
    std::optional<TempDir> dir;
    AppOptions watching = options;
    watching.screenshot.clear();
    if (!parseReplay(*watch, seen, error) || !(error = watchReplay(watching, seen, dir)).empty()) {
      std::fprintf(stderr, "eightgrounds: the board's run cannot be watched: %s\n", error.c_str());
    } else {
      WindowedGame game(watching, window, renderer, &seen, true);
      game.run();
      if (!game.backToGame()) return 0;  // the window was closed
    }
    playing.daily = playing.autoplay = false;  // the game goes on at its menu
  }
}

}  // namespace

int runWindowed(const AppOptions& given) {
#ifdef __GLIBC__
  // Pictures come and go in blocks of megabytes. With a fixed threshold each
  // is mapped on its own and handed back whole when freed; glibc otherwise
  // raises the threshold after the first large free and keeps later pictures
  // in its heap, whose freed space it seldom gives back.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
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
    if (const std::string why = watchReplay(options, *replay, replayDir); !why.empty()) {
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
        code = playAndWatch(options, window, renderer, replay ? &*replay : nullptr);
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
