#pragma once
// A daily run as a window or a page plays it: the briefing card, the run in
// a world of its own (its own save directory holding the day's start, so the
// career's save is never read or written), and the result card. The cards
// are drawn by the game into the draw list of the world shown, the same in
// every front end; a front end hands in each tick's input and draws shown().
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/daily.h"
#include "app/daily_file.h"
#include "app/replay.h"
#include "app/save_dir.h"
#include "core/game.h"
#include "runtime/platform.h"

namespace eg {

// One line of a board as the result card shows it (rank 0: the ranks left
// out between two lines).
struct BoardLine {
  int rank = 0;
  std::string name;
  std::int64_t score = 0;
  bool mine = false;
  std::string replayUrl;  // where the run can be watched from (empty: nowhere)
};

// The daily button's two lines for the main menu, from the player's record.
void offerDaily(Game& game, const DailyChallenge& today, const DailyRecord& record);

class DailySession {
 public:
  enum class Phase { Briefing, Playing, Result, Board, Name, Finished };
  enum class Action { None, Submit, Board, Watch, Name };
  // Makes the platform the run's world plays on, for its save directory.
  using PlatformMaker = std::function<std::unique_ptr<Platform>(const std::filesystem::path&)>;

  // `player` is the player's own platform (daily.ini is written beside its
  // save); `menu` is the main game's world, standing still, which the
  // briefing is shown over.
  DailySession(const DailyChallenge& challenge, Platform& player, const PlatformMaker& make,
               const Prefs& prefs, World& menu, bool serverSet);
  ~DailySession();
  DailySession(const DailySession&) = delete;
  DailySession& operator=(const DailySession&) = delete;
  // Empty when the session could be set up, else why not.
  const std::string& problem() const { return problem_; }

  // One 30 Hz tick with the front end's input (screen units). True when the
  // run's world played a frame.
  bool tick(const FrameInput& in);
  // The world to draw after the last tick, the card of the moment in its
  // draw list: the menu under the briefing, else the run's world.
  World& shown() { return phase_ == Phase::Briefing || !world_ ? menu_ : *world_; }
  World& world() { return *world_; }
  Phase phase() const { return phase_; }
  bool finished() const { return phase_ == Phase::Finished; }
  // Starts the run at once, without the briefing (the built-in player).
  void play();

  // What the player asked of the server on the result card, once.
  Action takeAction();
  // The line under the result's figures (a rank, a queued submission...).
  void setStatus(std::string line) {
    status_ = std::move(line);
    paint();
  }
  const std::string& status() const { return status_; }
  // The board to show (after a BOARD tap): top runs and the player's neighbours.
  void showBoard(std::vector<BoardLine> lines, std::string title);
  const std::vector<BoardLine>& board() const { return board_; }
  // The board line whose WATCH was tapped (valid after Action::Watch).
  const BoardLine& watched() const { return watched_; }
  // The card that asks the player's name for the board, over the result;
  // the front end types into nameText(). Its OK (or the enter key, through
  // chooseName()) gives Action::Name; BACK returns to the result.
  void askName(std::string text);
  std::string& nameText() { return nameText_; }
  void setNameProblem(std::string why) { nameProblem_ = std::move(why); }
  void chooseName() { action_ = Action::Name; }
  // Back to the result card (from the name card or the board).
  void backToResult();
  // Where the board's line i is drawn, and its WATCH.
  static Box boardLine(std::size_t i);
  static Box watchBox(std::size_t i);
  static constexpr std::size_t kBoardLines = 26;

  const DailyChallenge& challenge() const { return challenge_; }
  // Set once the run is over.
  const std::optional<DailyRunResult>& result() const { return result_; }
  const DailyRecord& record() const { return record_; }
  // The run's replay, as recorded so far.
  std::string replayText() const { return recorder_.text(); }

 private:
  void finishRun();
  // Puts the card of the moment at the end of the shown world's draw list,
  // in place of the one put there before.
  void paint();
  void unpaint();
  void drawCards(std::vector<DrawCommand>& out) const;
  std::string_view keep(std::string s) const;

  DailyChallenge challenge_;
  Platform& player_;
  TempDir dir_;
  std::unique_ptr<Platform> platform_;
  Game game_;
  std::unique_ptr<World> world_;
  std::optional<DailyRun> run_;
  ReplayRecorder recorder_;
  DailyRecord record_;
  std::optional<DailyRunResult> result_;
  World& menu_;
  World* painted_ = nullptr;  // the world whose draw list holds a card
  std::size_t paintedFrom_ = 0;
  bool serverSet_ = false;
  Phase phase_ = Phase::Briefing;
  Action action_ = Action::None;
  std::string status_, problem_, boardTitle_, nameText_, nameProblem_;
  std::vector<BoardLine> board_;
  BoardLine watched_;
  bool pressed_ = false;
  double pressX_ = 0, pressY_ = 0;
  // Texts of the cards: kept for the session, since a front end may draw a
  // frame's commands again after the next tick.
  mutable std::set<std::string> texts_;
};

}  // namespace eg
