#pragma once
// A war-game mode as the level controller plays it. The controller keeps the
// clock, the keys, the pause card and the result sequence; a mode adds its
// own set-up, end tests, view, display lines and where its buttons lead. The
// campaign provides the one implementation, so that the level controller
// needs to know nothing of the battlefield.
#include <optional>
#include <string>

#include "core/game.h"
#include "level/hud.h"
#include "runtime/canvas.h"

namespace eg {

class LevelController;

class LevelMode {
 public:
  virtual ~LevelMode() = default;
  // The mode the level plays as now (1..4), or 0: it is a hunt.
  virtual int active(const GameState& s) const = 0;
  // At the controller's creation, after the running-level fields are reset.
  virtual void setUp(LevelController& lc) = 0;
  // Every frame: the view, then the end tests (which call lc.endLevel).
  virtual void step(LevelController& lc) = 0;
  // Every tick of the level clock while the level runs.
  virtual void tick(LevelController& lc) = 0;
  // A won level moves the mode's progress on, before the save.
  virtual void won(LevelController& lc) = 0;
  // The display's lines, and whatever else the mode draws on the screen.
  virtual HudLines hudLines(const LevelController& lc) const = 0;
  virtual void drawScreen(LevelController& lc, Canvas& canvas) = 0;
  // The first-time hint band the mode shows now, if any: other frame texts
  // keep out of it.
  virtual std::optional<Box> hintBand(const LevelController& lc) const = 0;
  // A labelled on-screen control the mode shows now, if any: likewise.
  virtual std::optional<Box> controlBox(const LevelController& lc) const = 0;
  // Where the map button, the pause card's map item and the back key lead.
  virtual std::string exitRoom(const GameState& s) const = 0;
  // The next-level button of the result.
  virtual void next(LevelController& lc) = 0;
  virtual void fields(FieldVisitor& v) = 0;
};

}  // namespace eg
