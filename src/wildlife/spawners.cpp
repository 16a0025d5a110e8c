// Spawners: spawn_tree scatters the trees once; spawn01..spawn05 lay out
// groups of creatures again and again while the field holds fewer than the cap.
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/game.h"
#include "wildlife/wildlife.h"

namespace eg {
namespace {

// Column puts members 50 apart in y, Row 50 apart in x. Single adds no offset, so a group larger
// than one would land on a single point.
enum class Layout { Single, Column, Row };

struct GroupChoice {
  const char* kind;
  Layout layout;
};

// The table of one level band: `chon` 1..n picks entry chon - 1.
struct Band {
  // The first band that holds the level wins. A level outside all bands lays out nothing, though
  // the timer keeps running.
  int lo, hi;  // levels, both included
  std::vector<GroupChoice> choices;
};

struct SpawnerTraits {
  const char* name;
  int size;
  int firstDelay;
  int rearmLo, rearmHi;
  std::vector<Band> bands;  // the first holds level 1 and is the creation table
};

constexpr Layout S = Layout::Single, C = Layout::Column, R = Layout::Row;
constexpr int kAnyLevel = 1 << 30;

// Must stay above the spawner table, which copies it while being initialised; the order in the
// file is the order of initialisation.
const std::vector<GroupChoice> kKindOneFours = {
    {"enemy1_l", C}, {"enemy1_r", C}, {"enemy1_r", R}, {"enemy1_l", R}};

const SpawnerTraits kSpawners[] = {
    {"spawn01",
     1,
     60,
     30,
     60,
     {{1, 1, {{"enemy1_l", S}, {"enemy1_r", S}}},
      {2,
       4,
       {{"enemy2_l", S},
        {"enemy1_r", S},
        {"enemy2_r", S},
        {"enemy1_l", S},
        {"enemy4_l", S},
        {"enemy4_r", S}}},
      {5,
       49,
       {{"enemy2_l", S},
        {"enemy2_r", S},
        {"enemy1_r", S},
        {"enemy1_l", S},
        {"enemy3_l", S},
        {"enemy3_r", S},
        {"enemy4_r", S},
        {"enemy4_l", S}}}}},
    {"spawn02",
     2,
     120,
     50,
     120,
     {{1, 1, {{"enemy1_l", C}, {"enemy1_r", C}, {"enemy1_r", R}, {"enemy1_l", R}}},
      {2, 49, {{"enemy1_l", R}, {"enemy1_r", R}, {"enemy2_r", R}, {"enemy3_l", R}}}}},
    {"spawn03",
     3,
     180,
     60,
     180,
     {{1, 1, {{"enemy1_l", C}, {"enemy1_r", C}, {"enemy1_r", R}, {"enemy1_l", R}}},
      {2,
       49,
       {{"enemy1_l", C},
        {"enemy1_r", C},
        {"enemy1_r", R},
        {"enemy1_l", R},
        {"enemy2_l", C},
        {"enemy2_r", C},
        {"enemy2_r", R},
        {"enemy2_l", R}}}}},
    {"spawn04", 4, 250, 60, 250, {{-kAnyLevel, kAnyLevel, kKindOneFours}}},
    {"spawn05", 5, 300, 90, 300, {{-kAnyLevel, kAnyLevel, kKindOneFours}}},
};

class Spawner : public GameObject {
 public:
  explicit Spawner(const SpawnerTraits& traits) : traits_(traits) {}
  double chon = 0;

  void fields(FieldVisitor& v) override { v.field("chon", chon); }
  // The first group appears where the spawner was placed, whatever the current level and without a
  // look at the cap.
  void onCreate() override {
    layOut(traits_.bands.front());
    arm(0, traits_.firstDelay);
  }
  void onTimer(int n) override {
    if (n != 0) return;
    // The cap is tested before the group, not for each member: with one place left, a group of
    // five still ends four over it.
    if (world().count(world().kindId("enemygroup")) < kCreatureCap) {
      // The spawner itself moves, since the layout measures from its own position.
      x = static_cast<double>(irandom(200, 4800));
      y = static_cast<double>(irandom(50, 500));
      const double level = gs().level;
      for (const Band& band : traits_.bands)
        if (level >= band.lo && level <= band.hi) {
          layOut(band);
          break;
        }
    }
    // Armed even when the field was full; otherwise the spawner would stop for good the first time
    // it met the cap.
    arm(0, static_cast<int>(irandom(traits_.rearmLo, traits_.rearmHi)));
  }

 private:
  void layOut(const Band& band) {
    // The draw starts at 1, so six choices give 1 to 6 and entries 0 to 5. A band needs at least
    // one choice.
    chon = static_cast<double>(irandom(1, static_cast<long long>(band.choices.size())));
    const GroupChoice& g = band.choices[static_cast<std::size_t>(chon) - 1];
    for (int i = 0; i < traits_.size; ++i) {
      // The first member stands on the spawner; a group of three gets offsets 0, 50 and 100.
      const double step = 50.0 * i;
      spawn(g.kind, x + (g.layout == Layout::Row ? step : 0),
            y + (g.layout == Layout::Column ? step : 0));
    }
  }
  const SpawnerTraits& traits_;
};

class SpawnTree : public GameObject {
 public:
  void onCreate() override {
    // Each position is drawn on its own, so trees may overlap.
    for (int i = 0; i < 8; ++i) {
      const auto tx = static_cast<double>(irandom(100, 5000));
      const auto ty = static_cast<double>(irandom(300, 500));
      spawn("treeone", tx, ty);
    }
  }
};

}  // namespace

void registerSpawners(Registry& reg) {
  reg.kind<SpawnTree>("spawn_tree");
  // The factory holds a reference into the static table, so the loop variable must stay a
  // reference; a copy would be gone by the time a spawner is made.
  for (const SpawnerTraits& traits : kSpawners)
    reg.addKind(traits.name, [&traits] { return std::unique_ptr<Instance>(new Spawner(traits)); });
}

}  // namespace eg
