// Kinds, pictures and rooms of the campaign's screens: the mode screen, the
// four briefings and the campaign map.
#include <memory>

#include "campaign/briefings.h"
#include "campaign/map.h"
#include "campaign/modes.h"

namespace eg {

namespace {

const SpriteRow kSprites[] = {
    {"spr_warbutt", 260, 100, 130, 50, {4, 4, 256, 92}},
    {"spr_modes_bg", 1136, 640, 0, 0, {0, 0, 1136, 640}},
    {"spr_missionmode", 200, 200, 100, 100, {10, 10, 190, 190}},
    {"spr_defend_mode", 200, 200, 100, 100, {10, 10, 190, 190}},
    {"spr_rescuemode", 200, 200, 100, 100, {10, 10, 190, 190}},
    {"spr_duel_mode", 200, 200, 100, 100, {10, 10, 190, 190}},
    {"spr_backtoselect", 200, 90, 100, 45, {0, 0, 200, 90}},
    {"spr_mission_bg", 1136, 640, 0, 0, {0, 0, 1136, 640}},
    {"spr_defend_bg", 1136, 640, 0, 0, {0, 0, 1136, 640}},
    {"spr_rescue_bg", 1136, 640, 0, 0, {0, 0, 1136, 640}},
    {"spr_duel_bg", 1136, 640, 0, 0, {0, 0, 1136, 640}},
    {"spr_khung_go", 300, 110, 150, 55, {0, 0, 300, 110}},
    {"spr_mapbutt", 240, 90, 120, 45, {0, 0, 240, 90}},
    {"spr_map", 1440, 640, 0, 0, {0, 0, 1440, 640}},
    {"spr_select", 96, 120, 48, 84, {8, 0, 88, 120}},
    {"spr_map_done", 56, 56, 28, 28, {0, 0, 56, 56}},
    {"spr_huntbutt", 220, 90, 110, 45, {0, 0, 220, 90}},
};

}  // namespace

void registerCampaignScreens(Registry& reg) {
  addSprites(reg, kSprites);

  reg.kind<WarButton>("warbutt").sprite("spr_warbutt").depth(-10);
  // The controls draw first (highest depth), the buttons over everything.
  reg.kind<ModesControl>("modescontrol").depth(1000);
  const struct {
    const char* kind;
    const char* sprite;
    int mode;
  } buttons[] = {{"missionmode", "spr_missionmode", kModeMission},
                 {"defend_mode", "spr_defend_mode", kModeDefend},
                 {"rescuemode", "spr_rescuemode", kModeRescue},
                 {"duel_mode", "spr_duel_mode", kModeDuel}};
  for (const auto& b : buttons)
    reg.addKind(b.kind, [m = b.mode] { return std::make_unique<ModeButton>(m); })
        .sprite(b.sprite)
        .depth(-10);
  reg.kind<BackToSelect>("backtoselect").sprite("spr_backtoselect").depth(-20);

  const struct {
    const char* control;
    const char* room;
    const char* background;
  } briefings[] = {{"missioncontrol", "room_mission", "spr_mission_bg"},
                   {"defendcontrol", "room_defend", "spr_defend_bg"},
                   {"rescuecontrol", "room_rescue", "spr_rescue_bg"},
                   {"duelcontrol", "room_duel", "spr_duel_bg"}};
  for (int m = kModeMission; m <= kModeDuel; ++m)
    reg.addKind(briefings[m - 1].control, [m] { return std::make_unique<BriefingControl>(m); })
        .depth(1000);
  reg.kind<Khung>("khung").sprite("spr_khung_go").depth(-10);
  reg.kind<MapButton>("mapbutt").sprite("spr_mapbutt").depth(-10);

  reg.kind<MapControl>("mapcontrol").depth(1000);
  reg.kind<MapMarker>("select").sprite("spr_select").depth(-5);
  reg.kind<HuntButton>("huntbutt").sprite("spr_huntbutt").depth(-20);

  // The four mode buttons in a row, each mode's name under its button.
  RoomDef& modes = reg.room("room_modes");
  modes.background = "spr_modes_bg";
  modes.placements = {{"modescontrol", 0, 0},    {"missionmode", 178, 330},
                      {"defend_mode", 426, 330}, {"rescuemode", 710, 330},
                      {"duel_mode", 958, 330},   {"backtoselect", 1024, 576}};

  // A briefing's texts fill the upper two thirds; its buttons stand below.
  for (int m = kModeMission; m <= kModeDuel; ++m) {
    RoomDef& room = reg.room(briefings[m - 1].room);
    room.background = briefings[m - 1].background;
    room.placements = {
        {briefings[m - 1].control, 0, 0}, {"khung", 568, 540}, {"backtoselect", 1024, 576}};
    if (m == kModeMission) room.placements.push_back({"mapbutt", 150, 576});
  }

  // The map is wider than the view and scrolls by dragging. The marker
  // stands on the last point until it finds the point of `level`, so a
  // player past the last mission sees it where the start button leads.
  RoomDef& map = reg.room("room_map", 1440, 640);
  map.background = "spr_map";
  map.placements = {{"mapcontrol", 0, 0},
                    {"pan", 0, 0},
                    {"select", 1056, 288},
                    {"huntbutt", 288, 96},
                    {"backtoselect", 1024, 576}};
}

}  // namespace eg
