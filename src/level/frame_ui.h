#pragma once
// What frames a hunting level without being one of its rules: the pause
// button and its card, the first-time hints, the floating score of a kill and
// the summary on the result screen. All of it draws on the overlay layer, and
// none of it touches the game state.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/game.h"
#include "runtime/canvas.h"
#include "runtime/geometry.h"

namespace eg {

// The pause button sits on the top edge between the clock and the
// requirement, where it covers no text of the display; 72 units, the width
// of a thumb on the smallest phone the view is fitted to.
inline constexpr Box kPauseButton{740, 0, 812, 72};
// The least size of anything the player taps in the frame around the game.
inline constexpr double kThumb = 72;

class PauseMenu {
 public:
  enum Item { kNone = -1, kButton, kResume, kRestart, kMap, kSound, kFlash, kItems };
  // The card's item under a screen point (kButton for the pause button while
  // the card is shut).
  Item itemAt(double sx, double sy) const;
  static Box itemBox(Item item);

  void attach(Instance& owner) const;  // claims the button's area for owner
  bool open() const { return open_; }
  void press(double sx, double sy) { pressed_ = itemAt(sx, sy); }
  // Acts when the release ends on the item the press began on.
  void release(Instance& owner, Game& game, double sx, double sy);
  // The back key shuts the card; true when it was open.
  bool back(Instance& owner);
  void draw(Canvas& canvas, const Registry& reg, const Game& game) const;

 private:
  void shut(Instance& owner);
  bool open_ = false;
  Item pressed_ = kNone;
};

// The first-time hints: look around, shoot, reload, one at a time, each until
// the player has done it once; what was learnt is kept in the settings.
class Hints {
 public:
  void start(const World& world, const GameState& s);
  // Watches what the player did this frame; saves the settings when a hint
  // was learnt.
  void update(World& world, const GameState& s, Game& game);
  // The hint to show now, or nullptr: on a device with a keyboard the
  // reload hint names its key too.
  const char* current(const Game& game, const GameState& s) const;
  void draw(Canvas& canvas, const Registry& reg, const Game& game, const GameState& s) const;

 private:
  double viewX_ = 0, viewY_ = 0, ammo_ = 0;
};

// A first-time hint in its band below the display's top lines.
void drawHintBanner(Canvas& canvas, const Registry& reg, std::string_view hint);
Box hintBannerBox(std::string_view hint);

// The summary of a finished level, from what the state held at its start,
// at the moment its end was triggered (what was still needed, the clock
// left: kills landing after it do not change the outcome) and when the
// result buttons came (the takings, as the save file records them). It
// stands still afterwards: a coin landing later is not the level's.
struct LevelSummary {
  double killsAtStart = 0, goldAtStart = 0, scoreAtStart = 0;
  int clock = 0;  // the level's clock in seconds
  bool shown = false, defeat = false;
  double require = 0, timeLeft = 0;       // at the end's trigger
  double kills = 0, gold = 0, score = 0;  // at the level-end write
  void takeEnd(const GameState& s);
  void takeTakings(const GameState& s, int ground);
  // Stars by the share of the clock left at a completion; none at a defeat.
  static int stars(bool defeat, double timeLeft, int clock);
  // The drawn figures, from the end's values.
  double killsEarned() const { return kills - killsAtStart; }
  double goldEarned() const { return gold - goldAtStart; }
  double scoreEarned() const { return score - scoreAtStart; }
  double stillNeeded() const;
  void draw(Canvas& canvas, const Registry& reg) const;
};

// The result summary's panel, between the display's top lines and the
// banner (it covers none of the result's own objects), and one line of it:
// what is counted on the left, the figure on the right.
inline constexpr Box kSummaryPanel{318, 78, 818, 238};
void drawSummaryPanel(Canvas& canvas);
void drawSummaryLine(Canvas& canvas, int font, double y, std::string_view left,
                     std::string_view right);

// The floating "+score" of every kill over its creature, fading in under two
// seconds, its combo growing as it rises; a banner at 5 and 10 in a row.
// With `apart` (the war game, whose waves fall several at once), popups made
// together stand apart and none is drawn over a band or a labelled control:
// the hint band (`hint`, when one shows), the streak banner, which is held
// back while a hint shows so that one message reads at a time, and
// `control`.
inline constexpr int kPopupLife = 54;
void drawKillPopups(Canvas& canvas, const Registry& reg, const World& world, Game& game,
                    bool apart = false, std::optional<Box> hint = std::nullopt,
                    std::optional<Box> control = std::nullopt);
// The screen box a popup covers at its age, from its point (text at the
// widest glyph of font0, its combo above).
Box killPopupBox(const Game::KillPopup& popup, std::int64_t now, double viewX, double viewY);

// Lightning bolts: from the top of the view to their point, a core in a
// glow, a flash on the ground and a scorch left for a second. Shells: a big
// blast, smoke and debris. Flashes of the whole screen and the shake are
// left out when the player asked for fewer flashes.
void drawBoltMarks(Canvas& canvas, const Registry& reg, const World& world, Game& game);
void drawBlastMarks(Canvas& canvas, const Registry& reg, const World& world, Game& game);

// Under the ready text, in its white band: what the level asks for.
void drawReadyGoal(Canvas& canvas, const Registry& reg, const GameState& s, int clock);

}  // namespace eg
