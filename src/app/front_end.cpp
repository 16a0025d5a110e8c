#include "app/front_end.h"

#include <algorithm>
#include <utility>

#include "app/bot_skill.h"
#include "level/controller.h"
#include "runtime/headless/headless_platform.h"

namespace eg {
namespace {

constexpr int kMaxCatchUpFrames = 5;
constexpr int kNoticeTicks = 150;  // a notice stays 5 seconds

// A dark band over everything (layer Screen) with a line of text on it.
void bandWithLine(std::vector<DrawCommand>& out, const Box& band, double alpha,
                  decltype(DrawCommand::font) font, double x, double y, HAlign align,
                  std::string_view text) {
  DrawCommand back;
  back.type = DrawCommand::Type::Rect;
  back.layer = Layer::Screen;
  back.x = band.left, back.y = band.top, back.x2 = band.right, back.y2 = band.bottom;
  back.colour = kBlack;
  back.alpha = alpha;
  out.push_back(back);
  DrawCommand line;
  line.type = DrawCommand::Type::Text;
  line.layer = Layer::Screen;
  line.font = font;
  line.x = x, line.y = y;
  line.halign = align;
  line.colour = kWhite;
  line.text = text;
  out.push_back(line);
}

}  // namespace

FrontEnd::FrontEnd(const AppOptions& options, const Registry& registry, Platform& platform,
                   AdPlaceholder& ads, const Replay* replay, int timeScale)
    : options_(options),
      registry_(registry),
      platform_(platform),
      ads_(ads),
      replay_(replay),
      timeScale_(std::clamp(timeScale, 1, 64)),
      replaySpeed_(std::clamp(options.speed, 1, 4)) {}

void FrontEnd::start() {
  daily_.reset();
  dailyBot_.reset();
  bot_.reset();
  world_.reset();
  recorder_.reset();
  game_ = std::make_unique<Game>();
  game_->startSeed = launchSeed(options_);
  world_ = std::make_unique<World>(registry_, platform_, game_->startSeed);
  // The flight recorder: every run is recorded from its start, so that a bug
  // report can be written at any moment.
  if (!replay_)
    recorder_.emplace(ReplayHeader{std::string(gameVersion()), options_.platform, game_->startSeed,
                                   readSaveFile(platform_.saveDir())});
  if (!replay_) offerDailyButton();
  startGame(*world_, *game_);
  if (replay_ && replay_->header.daily)
    enterDaily(*world_, *dailyChallenge(*replay_->header.daily));
  dailyAtStart_ = options_.daily && !replay_;
  if (options_.autoplay && !options_.daily) {
    // The same player as the command line's --autoplay.
    BotOptions bo = botOptionsFor(skillProfile(options_.skill).value_or(*skillProfile("average")));
    bo.seed = options_.botSeed.value_or(game_->startSeed);
    bo.mode = options_.mode;
    bo.ground = options_.ground;
    bo.levels = options_.levels;
    bot_.emplace(*world_, bo);
  }
  replayPos_ = 0;
  replayPaused_ = replayEnded_ = false;
  pointer_ = PointerQueue{};
  keysPressed_.clear();
  keysReleased_.clear();
  cardKeys_.clear();
  acc_ = 0;
  stopped_ = false;
  if (replay_) updateOverlay();
  cur_ = drawnFrame(*world_);
  prev_ = cur_;
  needDraw_ = true;
}

bool FrontEnd::over() const {
  // A replay that quit stays up, saying it has finished.
  return stopped_ || (!replay_ && world_ && world_->quitRequested());
}

int FrontEnd::advance(double seconds) {
  if (holding() || over()) {
    acc_ = 0;
    return 0;
  }
  if (resumed_) {
    // Time spent paused or behind a card is not made up for.
    resumed_ = false;
    acc_ = 0;
    return 0;
  }
  acc_ = std::min(acc_ + std::max(0.0, seconds) * timeScale_,
                  kMaxCatchUpFrames * timeScale_ * kFrameSeconds);
  int ran = 0;
  while (!over() && acc_ >= kFrameSeconds) {
    acc_ -= kFrameSeconds;
    if (tick()) ++ran;
  }
  return ran;
}

// One 30 Hz tick: a game frame, unless the advert card holds the game.
// Returns true when the world advanced.
bool FrontEnd::tick() {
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
    if (daily_) {
      advanced = dailyTick(in);
    } else {
      if (bot_) in = bot_->next();  // watching the built-in player: it owns the input
      if (recorder_) recorder_->add(in);
      std::swap(prev_, cur_);
      world_->frame(in);
      if (!saveProblem_.empty() || !platform_.saveFailure().empty()) drawSaveProblem();
      cur_ = drawnFrame(*world_);
      advanced = true;
      if (std::exchange(game_->daily.tapped, false)) startDaily(today());
      if (dailyAtStart_ && dailyWait_ > 0)
        --dailyWait_;
      else if (std::exchange(dailyAtStart_, false))
        startDaily(!dailyDate_.empty()     ? dailyDate_
                   : options_.date.empty() ? today()
                                           : options_.date);
    }
  }
  if (hooks_) hooks_->ticked(advanced);
  return advanced;
}

std::string FrontEnd::today() const { return dailyToday_.empty() ? todayUtc() : dailyToday_; }

void FrontEnd::setDailyServer(std::string today) {
  dailyServer_ = true;
  if (dailyChallenge(today)) {
    dailyToday_ = std::move(today);
    dailyWait_ = 0;
  }
  if (!replay_) offerDailyButton();
}

void FrontEnd::awaitDailyDay(int frames) {
  if (dailyAtStart_ && dailyDate_.empty() && options_.date.empty()) dailyWait_ = frames;
}

void FrontEnd::offerDailyButton() {
  if (const auto c = dailyChallenge(today())) offerDaily(*game_, *c, loadDailyRecord(platform_));
}

void FrontEnd::startDaily(const std::string& date) {
  const auto c = dailyChallenge(date);
  if (!c || daily_) return;
  const auto make = [this](const std::filesystem::path& dir) -> std::unique_ptr<Platform> {
    if (hooks_)
      if (auto p = hooks_->dailyPlatform(dir)) return p;
    return std::make_unique<HeadlessPlatform>(options_.platform, dir);
  };
  daily_ = std::make_unique<DailySession>(*c, platform_, make, game_->prefs, *world_, dailyServer_);
  if (!daily_->problem().empty()) {
    notice("Daily hunt: " + daily_->problem());
    daily_.reset();
    return;
  }
  dailyResultTicks_ = 0;
  if (options_.autoplay) {  // watching the built-in player play the day
    BotOptions bo = botOptionsFor(skillProfile(options_.skill).value_or(*skillProfile("average")));
    bo.ground = c->ground;
    bo.levels = 1000;
    bo.seed = options_.botSeed.value_or(c->seed);
    bo.store = false;  // leaving the field ends the run
    dailyBot_.emplace(daily_->world(), bo);
    daily_->play();
  }
  prev_ = cur_ = drawnFrame(world());
  needDraw_ = true;
}

bool FrontEnd::dailyTick(const FrameInput& given) {
  FrameInput in = given;
  if (dailyBot_ && daily_->phase() == DailySession::Phase::Playing) in = dailyBot_->next();
  std::swap(prev_, cur_);
  const bool ran = daily_->tick(in);
  if (dailyBot_ && daily_->result()) ++dailyResultTicks_;
  if (daily_->finished()) {
    daily_.reset();
    dailyBot_.reset();
    offerDailyButton();
    prev_ = cur_;
  }
  cur_ = drawnFrame(world());
  needDraw_ = true;
  return ran;
}

// A replay's frames, replaySpeed_ of them a tick, until it ends or is paused.
bool FrontEnd::replayTick() {
  if (replayPaused_) return false;
  bool advanced = false;
  for (int i = 0; i < replaySpeed_ && replayPos_ < replay_->frames.size(); ++i) {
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

void FrontEnd::pointer(PointerQueue::Kind kind, double layoutX, double layoutY) {
  if (away_ || replay_ || over()) return;
  if (pauseCard_.showing()) {
    if (kind == PointerQueue::Kind::Down) pauseCard_.press();
    if (kind == PointerQueue::Kind::Up && pauseCard_.release()) cardClosed();
    return;
  }
  if (!ads_.cardShowing()) {
    pointer_.push(kind, layoutX, layoutY);
    return;
  }
  // The advert card takes all input while it is up.
  if (kind == PointerQueue::Kind::Down) ads_.cardPress();
  if (kind == PointerQueue::Kind::Up && ads_.cardRelease()) cardClosed();
}

void FrontEnd::key(bool down, int code) {
  if (over()) return;
  if (down && !away_ && pauseCard_.key()) {
    if (code != 0) cardKeys_.insert(code);
    cardClosed();
    return;
  }
  if (replay_) return;  // the replay owns the game's input
  if (code == 0 || away_) return;
  if (down) {
    if (ads_.cardShowing()) {
      cardKeys_.insert(code);
      if (code == kKeyBack && ads_.cardBack()) cardClosed();
      needDraw_ = true;
      return;
    }
    keysPressed_.push_back(code);
    // A key other than back (which a phone's back gesture also gives)
    // shows there is a keyboard: hints name its keys from now on.
    if (code != kKeyBack) game_->keyboard = true;
  } else {
    if (cardKeys_.erase(code)) return;
    keysReleased_.push_back(code);
  }
}

void FrontEnd::closePauseCard() {
  if (!away_ && pauseCard_.key()) cardClosed();
}

bool FrontEnd::setAway(bool away) {
  if (away == away_) return false;
  away_ = away;
  if (away) {
    pointer_.reset();
    keysPressed_.clear();
    keysReleased_.clear();
    pauseCard_.windowAway();
  } else {
    pauseCard_.windowBack();
    if (bot_) pauseCard_.key();  // the built-in player plays on at once
    resumed_ = true;
  }
  needDraw_ = true;
  return true;
}

void FrontEnd::cardClosed() {
  // A press the game saw before the card came up ends now.
  if (pointer_.down()) pointer_.push(PointerQueue::Kind::Up, pointer_.x(), pointer_.y());
  resumed_ = true;
  needDraw_ = true;
}

void FrontEnd::toggleReplayPause() {
  if (!replay_) return;
  replayPaused_ = !replayPaused_;
  updateOverlay();
}

void FrontEnd::setReplaySpeed(int speed) {
  if (!replay_ || (speed != 1 && speed != 2 && speed != 4) || speed == replaySpeed_) return;
  replaySpeed_ = speed;
  updateOverlay();
}

std::optional<std::string> FrontEnd::bugReport() const {
  if (!recorder_) return std::nullopt;
  return recorder_->text();
}

void FrontEnd::notice(std::string text) {
  notice_ = std::move(text);
  noticeTicks_ = kNoticeTicks;
  updateOverlay();
}

void FrontEnd::updateOverlay() {
  std::string line;
  if (noticeTicks_ > 0) {
    line = notice_;
  } else if (replay_) {
    line = "REPLAY " + std::to_string(replaySpeed_) + "x";
    if (replayEnded_)
      line += "  finished";
    else if (replayPaused_)
      line += "  paused, Space goes on";
    else
      line += "  Space pauses";
  }
  overlay_ = std::move(line);
  needDraw_ = true;
  if (hooks_) hooks_->overlayChanged();
}

std::vector<DrawCommand> FrontEnd::overlayCommands() const {
  std::vector<DrawCommand> overlay;
  if (overlay_.empty()) return overlay;
  // Below the HUD's top lines, centred, about as wide as the text.
  const double half = std::min(kScreenWidth / 2, 8.5 * static_cast<double>(overlay_.size()) + 20);
  bandWithLine(overlay, {kScreenWidth / 2 - half, 78, kScreenWidth / 2 + half, 112}, 0.6,
               registry_.fonts().find("font0"), kScreenWidth / 2, 82, HAlign::Centre, overlay_);
  return overlay;
}

// One line along the bottom of the screen, over whatever the game drew.
void FrontEnd::drawSaveProblem() {
  // The directory's own problem first; else a save that failed, until one is kept.
  if (!saveProblem_.empty()) {
    saveLine_ = saveProblem_;
  } else {
    // The reason, without the save directory's path: the line has room for a few words.
    std::string why = platform_.saveFailure();
    const std::string dir = platform_.saveDir().string() + "/";
    for (std::size_t at; (at = why.find(dir)) != std::string::npos;) why.erase(at, dir.size());
    saveLine_ = "Progress not saved: " + why;
  }
  bandWithLine(world_->canvas().commands(), {0, 596, kScreenWidth, 640}, 0.7,
               registry_.fonts().find("font0"), 12, 600, HAlign::Left, saveLine_);
}

}  // namespace eg
