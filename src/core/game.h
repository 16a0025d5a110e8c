#pragma once
// The game's context: the game state plus what the run was started with, the
// registry of everything the game is made of, and the base class of the
// game's object kinds.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/prefs.h"
#include "runtime/registry.h"
#include "runtime/world.h"

namespace eg {

struct Game {
  Game() {
    popups.reserve(256);
    bolts.reserve(64);
    blasts.reserve(64);
  }  // a strike's kills float up together
  GameState state;
  std::uint64_t startSeed = 1;  // what start-up seeds the generator with
  bool started = false;         // start-up runs once per run of the program
  Prefs prefs;                  // read from the settings file at start-up
  // The daily hunt's button on the main menu, shown only when the front end
  // offers the daily (a window or a page; never in scripted play): its two
  // lines, and whether it was tapped since the front end last looked.
  struct DailyOffer {
    bool offered = false;
    std::string title, detail;
    bool tapped = false;
  };
  DailyOffer daily;
  // Floating score of recent kills (drawing only, never part of the rules).
  struct KillPopup {
    double x, y;  // room point above the killed creature
    std::string text;
    std::int64_t frame;  // the frame it was made in
    int combo = 1;       // the combo it was scored at
    // Where the frame put it the first time it was drawn: rows below and
    // units aside from its point, so that kills made together stand apart.
    bool placed = false;
    double drop = 0, shift = 0;
  };
  std::vector<KillPopup> popups;
  // The last combo streak worth a banner (5 and 10 in a row), and when.
  int streak = 0;
  std::int64_t streakFrame = -1000;
  // Lightning bolts of the last frames, drawn fading after the one frame the
  // bolt itself lives (drawing only).
  struct BoltMark {
    double x, y, scale;
    std::int64_t frame;
  };
  std::vector<BoltMark> bolts;
  // Artillery shells landed in the last second, for their smoke and debris.
  struct BlastMark {
    double x, y;
    std::int64_t frame;
  };
  std::vector<BlastMark> blasts;
  // True once the player has used a keyboard (the window always has one):
  // hints then name its keys too.
  bool keyboard = false;
  // The picture an instance is drawn with: on a battlefield a hunt kind the
  // campaign borrows (the boss pair, the kind-4 creatures, the falls) wears
  // its war picture instead. Drawing only: the instance keeps its own sprite,
  // so its hit box and the state stay the hunt's.
  int shownSprite(const Registry& reg, int sprite);
  struct Look {
    int mode;  // war-game mode 1..4
    int hunt, war;
  };

 private:
  std::vector<Look> looks_;
  bool looksRead_ = false;
};

// Everything the game registers, finalised once.
const Registry& gameRegistry();
void registerGame(Registry& reg);

// Ties the game to a world and stands it on the main menu.
void startGame(World& world, Game& game);

inline Game& gameOf(const World& w) { return *static_cast<Game*>(w.userData); }

// Base of the game's object kinds: short access to the state and services.
class GameObject : public Instance {
 protected:
  Game& game() const { return gameOf(world()); }
  GameState& gs() const { return game().state; }
  Random& rnd() const { return world().random(); }
  Platform& platform() const { return world().platform(); }
  // Every sound of the game goes through here, so that "sound off" holds.
  void sound(std::string_view name) const {
    if (game().prefs.sound) world().platform().playSound(name);
  }
  long long irandom(long long lo, long long hi) const { return rnd().integer(lo, hi); }
  Instance* spawn(std::string_view kind, double px, double py) const {
    return world().create(kind, px, py);
  }
  // A random whole point of the view where strikes land: never in its bottom
  // 72 rows, and inside it also when the view was panned to a fractional
  // origin. Draws x, then y.
  void randomViewPoint(double& px, double& py) const;
  // Draws the instance's own picture on the overlay layer, at its place in
  // the view: a control the player must tap stays above the level's display.
  void drawAsControl(Canvas& canvas) const {
    const Layer layer = canvas.layer();
    canvas.setLayer(Layer::Overlay);
    if (sprite >= 0)
      canvas.sprite(sprite, flooredInt(imageIndex), x - world().viewX, y - world().viewY, xscale,
                    yscale, angle, tint, alpha);
    canvas.setLayer(layer);
  }
};

// Folder registration entry points.
void registerSprites(Registry& reg);  // every picture's metadata
void registerCore(Registry& reg);
void registerScreens(Registry& reg);
void registerLevel(Registry& reg);
void registerWildlife(Registry& reg);
void registerArms(Registry& reg);
void registerStore(Registry& reg);
void registerCampaignScreens(Registry& reg);
void registerCampaignField(Registry& reg);  // after registerLevel: the level rooms by mode
// The war pictures of hunt sprites, by mode (sprite indices of `reg`).
std::vector<Game::Look> battlefieldLooks(const Registry& reg);

// What the wildlife and arms subsystems stand in field room `field` (1..4)
// from the room's start (props; the rifle and weapon buttons). Called by the
// level subsystem when it builds the field rooms.
void addFieldProps(RoomDef& room, int field);
void addFieldArms(RoomDef& room, int field);

// One picture's metadata: size w x h, origin (ox, oy), hit box in picture
// coordinates, number of sub-images. Each subsystem keeps a table of these.
struct SpriteRow {
  const char* name;
  int w, h;
  double ox, oy;
  Box hit;
  int frames = 1;
};
void addSprites(Registry& reg, std::span<const SpriteRow> rows);

}  // namespace eg
