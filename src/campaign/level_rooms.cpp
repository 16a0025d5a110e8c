// The twenty-two level rooms. Opened for a hunt (`mode` 0), rooms 1..4 are
// the fields of grounds 1..4 and rooms 5..22 the field of ground 1. Opened in
// a war-game mode, a room is that mode's battlefield, composed from a row of
// the table below: a mission takes the row of its room (the further along
// the map, the more gun posts and grenades); defend, rescue and duel, which
// always open rooms 2, 3 and 4, take the row of their own level, so that
// each of them climbs the table as its counter does.
#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "campaign/battlefield.h"
#include "campaign/level_modes.h"

namespace eg {
namespace {

// What stands in room n's battlefield besides the player, the controller and
// the rifle. Gun posts and the goal line matter on the march strip (a post
// first fires 1800 frames in, after the 30-second hold of a defend level);
// the duel arena takes half the posts.
struct RoomMix {
  int gunPosts;
  int grenades;
  int shows;
  bool chanenemy;  // a line that halts the wave spawner ahead of the goal
};

constexpr std::array<RoomMix, kCampaignLevels> kRooms{{
    {0, 0, 2, true},  {1, 0, 2, true},  {1, 1, 2, true},  {1, 1, 3, true},  {2, 1, 3, true},
    {2, 1, 3, true},  {2, 2, 3, true},  {3, 2, 3, true},  {3, 2, 4, true},  {3, 2, 4, true},
    {4, 2, 4, true},  {4, 3, 4, false}, {4, 3, 4, false}, {5, 3, 5, false}, {5, 3, 5, false},
    {5, 3, 5, false}, {6, 4, 5, false}, {6, 4, 5, false}, {6, 4, 6, false}, {7, 4, 6, false},
    {7, 5, 6, false}, {8, 5, 6, false},
}};

constexpr double kPlayerX = 568;
constexpr double kStripPlayerY = 13300;
constexpr double kGoalY = 200, kChanEnemyY = 2400;
constexpr double kDefendHeight = 1280, kDefendPlayerY = 1150;

// Evenly spread x positions across the battlefield, kept off the edges.
double spreadX(int i, int count) { return 140 + (856.0 * (i + 1)) / (count + 1); }

void addCommon(RoomDef& r) {
  r.placements.push_back({"campaigncontrol", 0, 0});
  addFieldArms(r, 1);
}

// Mission and rescue: the tall strip the player marches up.
void composeStrip(RoomDef& r, const RoomMix& mix) {
  r.background = "spr_strip";
  // The player comes first, so it sees `mode` before anything else stands.
  r.placements.push_back({"player", kPlayerX, kStripPlayerY});
  r.placements.push_back({"base1", kPlayerX, kStripHeight});
  r.placements.push_back({"goal", 0, kGoalY});
  if (mix.chanenemy) r.placements.push_back({"chanenemy", 0, kChanEnemyY});
  // Gun posts stand either side of the player's path, the first where the
  // march is when the posts first fire (1800 frames at 3 a frame), the rest
  // further up the strip: a bullet only carries 300.
  const double postStep = mix.gunPosts > 1 ? 6700.0 / (mix.gunPosts - 1) : 0;
  for (int i = 0; i < mix.gunPosts; ++i)
    r.placements.push_back({"sungmay", i % 2 == 0 ? 330.0 : 806.0, 7900 - postStep * i});
  // Grenades lie in the first view, where the player can shoot them in time.
  for (int i = 0; i < mix.grenades; ++i)
    r.placements.push_back({"grenade", spreadX(i, mix.grenades), 12950 + 60.0 * (i % 3)});
  for (int i = 0; i < mix.shows; ++i)
    r.placements.push_back({"show", i % 2 == 0 ? 60.0 : 1076.0, 12700 - 1900.0 * i});
  // The player sets off at once, so the pair shows its stop button first.
  r.placements.push_back({"stopbutt", 568, 604});
  addCommon(r);
}

// Defend: a short field in front of the base; the player holds the line
// while grenades are thrown into the field one after another (a gun post
// would first fire 1800 frames in, long after the 30-second hold).
void composeDefend(RoomDef& r, const RoomMix& mix) {
  r.background = "spr_defend_field";
  r.placements.push_back({"player", kPlayerX, kDefendPlayerY});
  r.placements.push_back({"base1", kPlayerX, kDefendHeight});
  r.placements.push_back({"grenadier", kPlayerX, 0});
  for (int i = 0; i < mix.shows; ++i)
    r.placements.push_back({"show", i % 2 == 0 ? 70.0 + 40 * i : 1066.0 - 40 * i, 1240});
  addCommon(r);
}

// Duel: one screen of arena with the boss pair.
void composeDuel(RoomDef& r, const RoomMix& mix) {
  r.background = "spr_arena";
  r.placements.push_back({"player", kPlayerX, 630});
  r.placements.push_back({"boss_l", 320, 380});
  r.placements.push_back({"boss_r", 820, 430});
  const int posts = (mix.gunPosts + 1) / 2;
  for (int i = 0; i < posts; ++i)
    r.placements.push_back({"sungmay", i % 2 == 0 ? 400.0 : 736.0, 420});
  for (int i = 0; i < mix.grenades; ++i)
    r.placements.push_back({"grenade", spreadX(i, mix.grenades), 470 + 50.0 * (i % 2)});
  r.placements.push_back({"show", 60, 300});
  r.placements.push_back({"show", 1076, 300});
  addCommon(r);
}

// [room - 1][mode - 1][row - 1]; a mission room holds only its own row.
using Variants =
    std::array<std::array<std::array<const RoomDef*, kCampaignLevels>, 4>, kCampaignLevels>;

double variantHeight(int mode) {
  return mode == kModeMission || mode == kModeRescue ? kStripHeight
         : mode == kModeDefend                       ? kDefendHeight
                                                     : kScreenHeight;
}

void compose(RoomDef& r, int mode, int row) {
  const RoomMix& mix = kRooms[static_cast<std::size_t>(row - 1)];
  if (mode == kModeMission || mode == kModeRescue)
    composeStrip(r, mix);
  else if (mode == kModeDefend)
    composeDefend(r, mix);
  else
    composeDuel(r, mix);
}

// The room a mode opens for every level of its own (see above); a mission
// opens room n for row n.
constexpr int kModeRoom[] = {0, 0, 2, 3, 4};

std::string levelRoom(int n) { return "room_level" + std::to_string(n); }

// The room number of "room_levelN" for N in 1..22, else 0.
int levelRoomNumber(std::string_view name) {
  constexpr std::string_view prefix = "room_level";
  if (name.substr(0, prefix.size()) != prefix) return 0;
  const std::string_view digits = name.substr(prefix.size());
  if (digits.empty() || digits.size() > 2) return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= kCampaignLevels ? n : 0;
}

}  // namespace

int compositionRow(const GameState& s, int room) {
  const int mode = campaignMode(s);
  if (mode == kModeMission && room >= 1) return std::min(room, kCampaignLevels);
  const double level = battleLevel(s);
  if (!(level >= 1)) return 1;  // also for a level that is not a number
  return static_cast<int>(std::min<double>(std::floor(level + kEpsilon), kCampaignLevels));
}

int defendGrenades(int row) {
  const int n = std::clamp(row, 1, kCampaignLevels);
  return n == 1 ? 0 : kRooms[static_cast<std::size_t>(n - 1)].grenades + 1;
}

void registerLevelRooms(Registry& reg) {
  reg.addKind(
         "campaigncontrol",
         [] { return std::make_unique<LevelController>(1, std::make_unique<CampaignLevelMode>()); })
      .parent("control");

  // Rooms 5..22 for a hunt: ground 1's field, as room 1 is.
  for (int n = 5; n <= kCampaignLevels; ++n) {
    RoomDef& room = reg.room(levelRoom(n), 5120, 800);
    room.placements = {{"fieldcontrol", 0, 0}, {"pan", 0, 0}};
    addFieldProps(room, 1);
    addFieldArms(room, 1);
  }
  // The layouts the campaign opens (each mission's room, and the room of
  // defend, rescue and duel for each of their rows) are made now, and checked
  // with every other room. Any other pairing of room and mode, which only a
  // state set by hand reaches, is made the first time it is asked for:
  // 1,386 layouts that would otherwise sit in every game's memory unused.
  struct Store {
    Variants made{};
    std::mutex mutex;
    Variants late{};
    std::deque<RoomDef> lateRooms;  // stable addresses: the resolver hands them out
  };
  auto store = std::make_shared<Store>();
  for (int n = 1; n <= kCampaignLevels; ++n)
    for (int mode = kModeMission; mode <= kModeDuel; ++mode)
      for (int row = 1; row <= kCampaignLevels; ++row) {
        if (mode == kModeMission ? row != n : n != kModeRoom[mode]) continue;
        RoomDef& r = reg.roomVariant(levelRoom(n), kStripWidth, variantHeight(mode));
        compose(r, mode, row);
        store->made[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(mode - 1)]
                   [static_cast<std::size_t>(row - 1)] = &r;
      }
  reg.setRoomResolver([store](const RoomDef& room, const World& world) -> const RoomDef* {
    const int n = levelRoomNumber(room.name);
    const GameState& s = gameOf(world).state;
    const int mode = campaignMode(s);
    if (n == 0 || mode == kModeHunt) return nullptr;
    const int row = compositionRow(s, n);
    const auto i = static_cast<std::size_t>(n - 1), m = static_cast<std::size_t>(mode - 1),
               j = static_cast<std::size_t>(row - 1);
    if (const RoomDef* made = store->made[i][m][j]) return made;
    if (mode == kModeMission) return nullptr;  // a mission room holds only its own row
    std::lock_guard lock(store->mutex);
    const RoomDef*& late = store->late[i][m][j];
    if (!late) {
      RoomDef& r = store->lateRooms.emplace_back();
      r.name = levelRoom(n);
      r.width = kStripWidth;
      r.height = variantHeight(mode);
      compose(r, mode, row);
      r.placements.shrink_to_fit();
      late = &r;
    }
    return late;
  });
}

void registerCampaignField(Registry& reg) {
  registerCampaignSprites(reg);
  registerMarch(reg);
  registerFire(reg);
  registerLevelRooms(reg);
}

}  // namespace eg
