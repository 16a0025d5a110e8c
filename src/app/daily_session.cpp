/*
 * Runs one daily hunt as a small state machine: cards take taps, and while the run is playing each
 * tick's input is recorded and then given to a private world. tick() moves between phases,
 * finishRun() turns the ended run into a result, and drawCards() builds the card for the current
 * phase. Cards live at the tail of a world's draw list, so unpaint() has to take the old one off
 * before that world plays a frame or another card goes on. Requests to the server leave through
 * action_, which the front end collects with takeAction() and answers with setStatus(), askName()
 * or showBoard().
 */
#include "app/daily_session.h"

#include <algorithm>

#include "runtime/whole_number.h"

namespace eg {

namespace {

constexpr int kKeyBack = 8;
constexpr Colour kGold{255, 205, 70}, kPanel{28, 32, 40}, kGreen{70, 170, 80};

struct Button {
  Box box;
  const char* label;
};

// Briefing
constexpr Button kBriefBack{{300, 420, 540, 500}, "BACK"};
constexpr Button kBriefPlay{{596, 420, 836, 500}, "PLAY"};
// Result
constexpr Button kResultDone{{214, 440, 434, 520}, "DONE"};
constexpr Button kResultDoneAlone{{458, 440, 678, 520}, "DONE"};  // no server to send to
// Shares its box with kResultDoneAlone. serverSet_ picks one of the two both in drawing and in hit
// testing, so the same tap never means both.
constexpr Button kResultSubmit{{458, 440, 678, 520}, "SUBMIT"};
constexpr Button kResultBoard{{702, 440, 922, 520}, "BOARD"};
// Board: two columns of lines
constexpr Button kBoardBack{{448, 560, 688, 620}, "BACK"};
// The columns span x 40 to 568 and 578 to 1106. Thirteen rows of 30 end at y 498, which leaves
// room for the status line at 530 and BACK at 560.
constexpr double kBoardTop = 108, kBoardRow = 30, kBoardColumn = 538;
// Two columns of 13 make the 26 of kBoardLines; a change to one needs the other, or lines land in
// a third column.
constexpr std::size_t kBoardRows = 13;  // a column
// Name
constexpr Button kNameBack{{330, 420, 550, 500}, "BACK"};
constexpr Button kNameOk{{586, 420, 806, 500}, "OK"};

bool inside(const Box& b, double x, double y) { return b.contains(x, y); }

std::string streakText(int days) {
  return "STREAK " + std::to_string(days) + (days == 1 ? " DAY" : " DAYS");
}

DrawCommand rectCommand(const Box& b, Colour colour, double alpha, bool filled = true) {
  DrawCommand c;
  c.type = DrawCommand::Type::Rect;
  c.layer = Layer::Overlay;
  c.x = b.left, c.y = b.top, c.x2 = b.right, c.y2 = b.bottom;
  c.colour = colour;
  c.alpha = alpha;
  c.filled = filled;
  return c;
}

}  // namespace

// best is tested as an optional, not by its value, so a recorded score of 0 still reads as BEST
// rather than NEW TODAY.
void offerDaily(Game& game, const DailyChallenge& today, const DailyRecord& record) {
  game.daily.offered = true;
  game.daily.title = "DAILY HUNT";
  const auto best = record.bestOf(today.date);
  game.daily.detail = "GROUND " + std::to_string(today.ground) + "  " +
                      (best ? "BEST " + wholeNumber(static_cast<double>(*best)) : "NEW TODAY");
}

DailySession::DailySession(const DailyChallenge& challenge, Platform& player,
                           const PlatformMaker& make, const Prefs& prefs, World& menu,
                           bool serverSet)
    : challenge_(challenge),
      player_(player),
      dir_("eightgrounds-daily"),
      recorder_([&] {
        ReplayHeader h{gameVersion(), std::string(player.systemName()), challenge.seed,
                       challenge.startSave};
        // With the date in the header, FrontEnd::start() enters the same day before it plays the
        // recorded frames.
        h.daily = challenge.date;
        return h;
      }()),
      record_(loadDailyRecord(player)),
      menu_(menu),
      serverSet_(serverSet) {
  // The early return leaves world_ and run_ empty. Phase Finished keeps tick() from touching them
  // and shown() falls back to the menu, but world() must not be called then; callers check
  // problem() first.
  if (dir_.path().empty() || !writeSaveFile(dir_.path(), challenge_.startSave)) {
    problem_ = "cannot set up a directory for the daily run";
    phase_ = Phase::Finished;
    return;
  }
  // The start save is already in the directory when the platform for it is made.
  platform_ = make(dir_.path());
  game_.startSeed = challenge_.seed;
  world_ = std::make_unique<World>(gameRegistry(), *platform_, challenge_.seed);
  startGame(*world_, game_);
  // Only what changes the look and the sound is the player's own.
  game_.prefs.sound = prefs.sound;
  game_.prefs.reduceFlashing = prefs.reduceFlashing;
  enterDaily(*world_, challenge_);
  run_.emplace(*world_, challenge_);
  paint();
}

// The menu's world outlives the session, so a card left in its draw list would hold views into
// texts_ after that set is gone.
DailySession::~DailySession() { unpaint(); }

void DailySession::unpaint() {
  // Cuts the list back to its length before the card. This holds only while nothing else has
  // rebuilt the list since paint(): on a shorter list resize() would add blank commands, on a
  // longer one it would drop commands of the game.
  if (painted_) painted_->canvas().commands().resize(paintedFrom_);
  painted_ = nullptr;
}

void DailySession::paint() {
  unpaint();
  if (phase_ == Phase::Playing || phase_ == Phase::Finished) return;
  // Remembered because shown() changes with the phase: when PLAY is tapped the card has to come
  // off the menu's list, although shown() already gives the run's world.
  painted_ = &shown();
  auto& list = painted_->canvas().commands();
  paintedFrom_ = list.size();
  drawCards(list);
}

void DailySession::play() {
  if (phase_ == Phase::Briefing) phase_ = Phase::Playing;
  paint();
}

DailySession::Action DailySession::takeAction() { return std::exchange(action_, Action::None); }

Box DailySession::boardLine(std::size_t i) {
  const double left = 40 + kBoardColumn * static_cast<double>(i / kBoardRows);
  const double top = kBoardTop + kBoardRow * static_cast<double>(i % kBoardRows);
  return {left, top, left + kBoardColumn - 10, top + kBoardRow};
}

Box DailySession::watchBox(std::size_t i) {
  const Box l = boardLine(i);
  return {l.right - 90, l.top, l.right, l.bottom};
}

void DailySession::askName(std::string text) {
  nameText_ = std::move(text);
  nameProblem_.clear();
  phase_ = Phase::Name;
  paint();
}

void DailySession::backToResult() {
  if (phase_ == Phase::Board || phase_ == Phase::Name) phase_ = Phase::Result;
  paint();
}

void DailySession::showBoard(std::vector<BoardLine> lines, std::string title) {
  board_ = std::move(lines);
  boardTitle_ = std::move(title);
  phase_ = Phase::Board;
  paint();
}

bool DailySession::tick(const FrameInput& in) {
  if (phase_ == Phase::Finished) return false;
  if (phase_ == Phase::Playing) {
    // The card must be off before the frame changes the draw list, as paintedFrom_ counts into the
    // list as it was.
    unpaint();
    recorder_.add(in);
    world_->frame(in);
    // The frame that ends the run still counts as played, and paint() puts the result card over it
    // in the same tick.
    if (run_->after(*world_)) finishRun();
    paint();
    return true;
  }
  // The cards: a button acts on a release over the button it was pressed on.
  const bool back =
      std::find(in.keysPressed.begin(), in.keysPressed.end(), kKeyBack) != in.keysPressed.end();
  // Taken before the release is looked at, so a press and release within one tick count as a tap.
  // A press made during play is not seen here, so letting go of it over the result card does
  // nothing.
  if (in.pressed) pressed_ = true, pressX_ = in.x, pressY_ = in.y;
  const bool tapped = in.released && pressed_;
  if (in.released) pressed_ = false;
  const auto hit = [&](const Button& b) {
    return tapped && inside(b.box, pressX_, pressY_) && inside(b.box, in.x, in.y);
  };
  switch (phase_) {
    case Phase::Briefing:
      if (back || hit(kBriefBack)) phase_ = Phase::Finished;
      if (hit(kBriefPlay)) phase_ = Phase::Playing;
      break;
    case Phase::Result:
      if (back || hit(serverSet_ ? kResultDone : kResultDoneAlone)) phase_ = Phase::Finished;
      // The phase stays Result; the card changes only once the front end has acted on the request.
      if (serverSet_ && hit(kResultSubmit)) action_ = Action::Submit;
      if (serverSet_ && hit(kResultBoard)) action_ = Action::Board;
      break;
    case Phase::Board:
      if (back || hit(kBoardBack)) {
        phase_ = Phase::Result;
        break;
      }
      for (std::size_t i = 0; i < board_.size() && i < kBoardLines; ++i) {
        if (!board_[i].replayUrl.empty() && hit(Button{watchBox(i), ""})) {
          // A copy, so it stays valid when showBoard() replaces the lines.
          watched_ = board_[i];
          action_ = Action::Watch;
        }
      }
      break;
    case Phase::Name:
      if (back || hit(kNameBack)) phase_ = Phase::Result;
      if (hit(kNameOk)) action_ = Action::Name;
      break;
    default:
      break;
  }
  // Painted on each card tick, even with no tap, since the pressed look may have changed and
  // nameText() and setNameProblem() alter the name card without painting it.
  paint();
  return false;
}

// Runs at most once a session, since only the briefing leads to Playing. A failed save still shows
// the result, with a status line that a later setStatus() replaces.
void DailySession::finishRun() {
  result_ = run_->result(*world_);
  if (!recordDailyRun(player_, challenge_.date, result_->score, &record_))
    status_ = "THE BEST COULD NOT BE SAVED";
  phase_ = Phase::Result;
}

// Draw commands hold only a view of their text. A set never moves its elements on insert, so
// earlier views stay valid, and a text painted again on the next tick is stored once.
std::string_view DailySession::keep(std::string s) const {
  return *texts_.insert(std::move(s)).first;
}

void DailySession::drawCards(std::vector<DrawCommand>& out) const {
  if (phase_ == Phase::Playing || phase_ == Phase::Finished) return;
  const auto text = [&](double x, double y, std::string s, const char* font, Colour colour,
                        HAlign align = HAlign::Centre) {
    DrawCommand c;
    c.type = DrawCommand::Type::Text;
    c.layer = Layer::Overlay;
    c.font = gameRegistry().fonts().find(font);
    c.x = x, c.y = y;
    c.halign = align;
    c.valign = VAlign::Middle;
    c.colour = colour;
    c.text = keep(std::move(s));
    out.push_back(c);
  };
  const auto button = [&](const Button& b, Colour fill) {
    // Goes by where the press began, so the button stays enlarged if the pointer slides off. Only
    // the drawing grows, by 4 on each side (PLAY from 596..836 to 592..840); tick() tests the
    // plain box.
    const bool down = pressed_ && inside(b.box, pressX_, pressY_);
    const double g = down ? 4 : 0;
    const Box box{b.box.left - g, b.box.top - g, b.box.right + g, b.box.bottom + g};
    out.push_back(rectCommand(box, fill, 0.95));
    out.push_back(rectCommand(box, kWhite, 1, false));
    text((b.box.left + b.box.right) / 2, (b.box.top + b.box.bottom) / 2, b.label, "font0", kWhite);
  };
  const double cx = kScreenWidth / 2;
  const std::string ground = "GROUND " + std::to_string(challenge_.ground);
  out.push_back(rectCommand({0, 0, kScreenWidth, kScreenHeight}, kBlack, 0.55));
  if (phase_ == Phase::Briefing) {
    out.push_back(rectCommand({248, 90, 888, 540}, kPanel, 0.97));
    out.push_back(rectCommand({248, 90, 888, 540}, kGold, 1, false));
    text(cx, 136, "DAILY HUNT", "font0", kGold);
    text(cx, 196, ground, "font0", kWhite);
    text(cx, 240, challenge_.date, "font_gold", kWhite);
    text(cx, 296, "Play until you miss a level", "font_gold", kGold);
    const auto best = record_.bestOf(challenge_.date);
    text(cx, 346,
         best ? "TODAY'S BEST " + wholeNumber(static_cast<double>(*best)) : "FIRST RUN TODAY",
         "font_small", kWhite);
    text(cx, 376, streakText(record_.streakOn(challenge_.date)), "font_small", kWhite);
    button(kBriefBack, {90, 90, 100});
    button(kBriefPlay, kGreen);
    return;
  }
  if (phase_ == Phase::Result && result_) {
    out.push_back(rectCommand({168, 60, 968, 560}, kPanel, 0.97));
    out.push_back(rectCommand({168, 60, 968, 560}, kGold, 1, false));
    text(cx, 104, "DAILY HUNT  " + ground + "  " + challenge_.date, "font_gold", kGold);
    text(cx, 170, "SCORE " + wholeNumber(static_cast<double>(result_->score)), "font0", kWhite);
    text(cx, 226,
         "LEVELS WON " + std::to_string(result_->levelsWon) + "    KILLS " +
             std::to_string(result_->kills),
         "font_gold", kWhite);
    const auto best = record_.bestOf(challenge_.date);
    text(cx, 286, "TODAY'S BEST " + wholeNumber(static_cast<double>(best.value_or(0))), "font_gold",
         kGold);
    text(cx, 330, streakText(record_.streakOn(challenge_.date)), "font_gold", kWhite);
    if (!status_.empty()) text(cx, 390, status_, "font_small", kWhite);
    button(serverSet_ ? kResultDone : kResultDoneAlone, {90, 90, 100});
    if (serverSet_) {
      button(kResultSubmit, kGreen);
      button(kResultBoard, {60, 110, 190});
    }
    return;
  }
  if (phase_ == Phase::Board) {
    out.push_back(rectCommand({20, 40, kScreenWidth - 20, 630}, kPanel, 0.94));
    out.push_back(rectCommand({20, 40, kScreenWidth - 20, 630}, kGold, 1, false));
    text(cx, 74, boardTitle_, "font_gold", kGold);
    if (board_.empty()) text(cx, 300, "NO RUNS ON THE BOARD YET", "font_gold", kWhite);
    // The same bound as in tick(), so lines past the 26th are neither drawn nor open to a tap.
    for (std::size_t i = 0; i < board_.size() && i < kBoardLines; ++i) {
      const BoardLine& l = board_[i];
      const Box b = boardLine(i);
      const double y = (b.top + b.bottom) / 2;
      // A gap takes up a row of its own, so the lines after it keep the position boardLine() gives
      // their index.
      if (l.rank == 0) {
        text(b.left + 80, y, "...", "font_small", kWhite, HAlign::Right);
        continue;
      }
      if (l.mine) out.push_back(rectCommand(b, kGold, 0.25));
      text(b.left + 80, y, std::to_string(l.rank), "font_small", kWhite, HAlign::Right);
      text(b.left + 94, y, l.name, "font_small", kWhite, HAlign::Left);
      // Ends 10 units left of the WATCH box, which takes the last 90 of the line.
      text(b.right - 100, y, wholeNumber(static_cast<double>(l.score)), "font_small", kWhite,
           HAlign::Right);
      if (!l.replayUrl.empty()) {
        const Box w = watchBox(i);
        text((w.left + w.right) / 2, y, "WATCH", "font_small", kGold);
      }
    }
    if (!status_.empty()) text(cx, 530, status_, "font_small", kWhite);
    button(kBoardBack, {90, 90, 100});
    return;
  }
  if (phase_ == Phase::Name) {
    out.push_back(rectCommand({248, 110, 888, 540}, kPanel, 0.97));
    out.push_back(rectCommand({248, 110, 888, 540}, kGold, 1, false));
    text(cx, 156, "YOUR NAME ON THE BOARD", "font0", kGold);
    text(cx, 206, "1 to 16 letters, digits, spaces, - and _", "font_small", kWhite);
    out.push_back(rectCommand({328, 246, 808, 306}, kBlack, 0.9));
    out.push_back(rectCommand({328, 246, 808, 306}, kWhite, 1, false));
    // The trailing underscore is a drawn cursor and not part of nameText_.
    text(cx, 276, nameText_ + "_", "font0", kWhite);
    if (!nameProblem_.empty()) text(cx, 340, nameProblem_, "font_small", {255, 120, 100});
    text(cx, 380, "ENTER SENDS THE RUN", "font_small", kWhite);
    button(kNameBack, {90, 90, 100});
    button(kNameOk, kGreen);
  }
}

}  // namespace eg
