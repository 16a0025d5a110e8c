// Kinds of the field's wildlife: spawners, creatures, death kinds, props.
#include <cstdint>
#include <string_view>

#include "core/game.h"
#include "wildlife/wildlife.h"

namespace eg {

void registerWildlife(Registry& reg) {
  registerCreatures(reg);
  registerSpawners(reg);
  registerKills(reg);
  registerProps(reg);
}

// Grass, boxes, barrels and rocks spread over the whole field in slots about
// 260 units apart, each field with its own mix and heights, so a player
// panning anywhere meets some. Barrels sometimes stand in pairs that set each
// other off.
void addFieldProps(RoomDef& room, int field) {
  static const char* const kPattern[] = {"grass", "woodenbox", "dat",      "thungno",
                                         "grass", "metalbox",  "dat",      "thungno",
                                         "grass", "woodenbox", "metalbox", "grass"};
  constexpr int kPatternSize = sizeof(kPattern) / sizeof(kPattern[0]);
  constexpr int kSlots = 18;
  constexpr double kLeft = 200, kRight = 4900, kTop = 300, kBottom = 650;
  std::uint32_t s = 2654435761u * static_cast<std::uint32_t>(field + 1);
  const auto next = [&s](std::uint32_t span) {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) % span;
  };
  const double slot = (kRight - kLeft) / kSlots;
  for (int i = 0; i < kSlots; ++i) {
    const char* kind = kPattern[(i + 3 * field) % kPatternSize];
    const double x =
        kLeft + slot * i + 30 + static_cast<double>(next(static_cast<std::uint32_t>(slot - 110)));
    const double y =
        kTop + static_cast<double>(next(static_cast<std::uint32_t>(kBottom - kTop - 10)));
    room.placements.push_back({kind, x, y});
    if (std::string_view(kind) == "thungno" && next(2) == 0)
      room.placements.push_back({kind, x + 70, y + 10});
  }
}

}  // namespace eg
