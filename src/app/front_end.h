#pragma once
// What a window and a page share around the game: the fixed 30 Hz step and
// the two frames drawn between, pausing and the pause card, the advert
// card's hold on input, the built-in player, the flight recorder, watching a
// replay and the one-line notices. A backend keeps only its event pump and
// its drawing: it hands time, input (in layout units) and the window's
// comings and goings in, and draws what it is given back.
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/bot.h"
#include "app/daily_session.h"
#include "app/replay.h"
#include "app/window_cards.h"
#include "core/game.h"
#include "runtime/window/ad_placeholder.h"
#include "runtime/window/interpolate.h"
#include "runtime/window/pointer_queue.h"

namespace eg {

inline constexpr double kFrameSeconds = 1.0 / 30;

class FrontEnd {
 public:
  // What a backend may want to hear of as it happens.
  struct Hooks {
    virtual ~Hooks() = default;
    // After every tick, ran says whether it ran a game frame; the backend
    // may call stop().
    virtual void ticked(bool ran) { (void)ran; }
    // The overlay line changed (see overlayLine()).
    virtual void overlayChanged() {}
    // The platform a daily run's world plays on, over its own save
    // directory (nothing: one that plays no sound).
    virtual std::unique_ptr<Platform> dailyPlatform(const std::filesystem::path& dir) {
      (void)dir;
      return nullptr;
    }
  };

  // timeScale > 1 runs that many game frames to a 30th of a second (tests,
  // watching the built-in player fast). replay, when given, drives the input.
  FrontEnd(const AppOptions& options, const Registry& registry, Platform& platform,
           AdPlaceholder& ads, const Replay* replay = nullptr, int timeScale = 1);

  void setHooks(Hooks* hooks) { hooks_ = hooks; }
  // A fresh game from the start (again, after the game quit in a page).
  void start();

  // ---- time
  // Adds the seconds since the last call and runs the ticks now due, five at
  // most. Returns how many of them ran a game frame.
  int advance(double seconds);
  // How far the time is between the last two frames (0..1).
  double betweenFrames() const { return acc_ / kFrameSeconds; }
  // Seconds until the next tick is due.
  double untilNextTick() const { return kFrameSeconds - acc_; }
  // The game stands still: paused, behind a card, or over.
  bool standingStill() const { return holding() || ads_.cardShowing() || over(); }
  // The game quit (its own quit button, or the back key on the menu) or was stopped.
  bool over() const;
  void stop() { stopped_ = true; }

  // ---- input
  void pointer(PointerQueue::Kind kind, double layoutX, double layoutY);
  // A game key code, or 0 for any other key (which may still close the pause card).
  void key(bool down, int code);
  // The window or page went away (hidden, minimised, lost focus) or came back.
  // Returns true when that changed whether the game is paused.
  bool setAway(bool away);
  bool away() const { return away_; }
  bool pauseCardShowing() const { return pauseCard_.showing(); }
  // Closes the pause card as a tap on it would.
  void closePauseCard();

  // ---- replays and bug reports
  bool watchingReplay() const { return replay_ != nullptr; }
  void toggleReplayPause();
  // Frames of the replay played a tick: 1, 2 or 4.
  void setReplaySpeed(int speed);
  int replaySpeed() const { return replaySpeed_; }
  bool replayEnded() const { return replayEnded_; }
  bool replayPaused() const { return replayPaused_; }
  // The run so far as a replay file; nothing when there is no recorder (a replay).
  std::optional<std::string> bugReport() const;
  const ReplayRecorder* recorder() const { return recorder_ ? &*recorder_ : nullptr; }
  // A line shown for five seconds at the top of the screen.
  void notice(std::string text);
  // What to show at the top of the screen now: a notice, or what a replay is doing.
  const std::string& overlayLine() const { return overlay_; }
  // The overlay line as draw commands (layer Screen).
  std::vector<DrawCommand> overlayCommands() const;
  // A line drawn along the bottom of every frame (progress cannot be saved).
  void setSaveProblem(std::string text) { saveProblem_ = std::move(text); }

  // ---- the daily hunt (a session over the main game, which stands still
  // on the menu meanwhile)
  // Opens the day's briefing (nothing for a date that is not one).
  void startDaily(const std::string& date);
  // The same after the next frame of the main game (empty date: today).
  void startDailySoon(std::string date) {
    dailyAtStart_ = true;
    dailyDate_ = std::move(date);
  }
  // A board server answers (the page's own origin): the result card offers
  // SUBMIT and BOARD, and `today` (the server's date, empty: the clock's)
  // is the day the DAILY button opens.
  void setDailyServer(std::string today);
  // A board server's day is on its way: the first briefing of --daily (with
  // no date given) waits for it, at most `frames` frames of the menu.
  void awaitDailyDay(int frames);
  // The server's day will not come: a briefing waiting for it opens now.
  void dailyDayUnknown() { dailyWait_ = 0; }
  DailySession* daily() { return daily_.get(); }
  const DailySession* daily() const { return daily_.get(); }
  // The built-in player's daily run ended a few seconds ago.
  bool dailyAutoplayDone() const { return dailyBot_ && dailyResultTicks_ > 90; }

  // ---- what to draw
  // The world shown: the main game's, or a daily run's.
  World& world() { return daily_ ? daily_->shown() : *world_; }
  const World& world() const { return daily_ ? daily_->shown() : *world_; }
  Game& game() { return *game_; }
  const Game& game() const { return *game_; }
  const DrawnFrame& previousFrame() const { return prev_; }
  const DrawnFrame& currentFrame() const { return cur_; }
  Bot* bot() { return bot_ ? &*bot_ : nullptr; }
  const Bot* bot() const { return bot_ ? &*bot_ : nullptr; }
  // Ticks since the start, game frames run or not.
  int ticks() const { return ticks_; }
  // Set whenever something changed that a backend drawing only on change
  // should show; it clears it once drawn.
  bool needsDraw() const { return needDraw_; }
  void drawn() { needDraw_ = false; }
  void wantDraw() { needDraw_ = true; }

 private:
  bool holding() const { return away_ || pauseCard_.showing(); }
  bool tick();
  bool replayTick();
  void cardClosed();
  void updateOverlay();
  void drawSaveProblem();
  void offerDailyButton();
  bool dailyTick(const FrameInput& in);

  const AppOptions& options_;
  const Registry& registry_;
  Platform& platform_;
  AdPlaceholder& ads_;
  const Replay* replay_;
  int timeScale_;
  Hooks* hooks_ = nullptr;

  std::unique_ptr<Game> game_;
  std::unique_ptr<World> world_;
  std::optional<Bot> bot_;  // the built-in player at the controls
  BotCardCloser botCards_;
  PauseCard pauseCard_;
  std::optional<ReplayRecorder> recorder_;  // the flight recorder
  std::size_t replayPos_ = 0;
  int replaySpeed_ = 1;
  bool replayPaused_ = false, replayEnded_ = false;

  PointerQueue pointer_;
  std::vector<int> keysPressed_, keysReleased_;
  std::set<int> cardKeys_;  // keys pressed on a card: their release is the card's too
  double acc_ = 0;
  bool away_ = false, resumed_ = false, stopped_ = false, needDraw_ = true;
  int ticks_ = 0;
  DrawnFrame prev_, cur_;

  std::unique_ptr<DailySession> daily_;
  std::optional<Bot> dailyBot_;  // --autoplay --daily: the day's player
  int dailyResultTicks_ = 0;
  bool dailyAtStart_ = false;  // --daily: the briefing over the menu's first frame
  std::string dailyDate_;
  int dailyWait_ = 0;  // frames the first briefing still waits for the server's day
  bool dailyServer_ = false;
  std::string dailyToday_;  // the server's date, when one said it
  std::string today() const;

  std::string notice_, overlay_, saveProblem_;
  std::string saveLine_;  // the save-problem line's text, alive until the frame is drawn
  int noticeTicks_ = 0;
};

}  // namespace eg
