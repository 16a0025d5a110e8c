#pragma once
// Small value types shared by the runtime and its backends.
#include <cmath>
#include <cstdint>

namespace eg {

struct Colour {
  std::uint8_t r = 255, g = 255, b = 255;
  friend bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kYellow{255, 255, 0};
inline constexpr Colour kGrey{128, 128, 128};
inline constexpr Colour kDarkGreen{0, 128, 0};
inline constexpr Colour kRed{255, 0, 0};

// Axis-aligned box, edges included: left <= x <= right, top <= y <= bottom.
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool overlaps(const Box& o) const {
    return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
  }
  bool contains(double x, double y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
};

// Numbers in the game are compared with a small tolerance.
inline constexpr double kEpsilon = 1e-9;
inline bool nearlyEqual(double a, double b) { return std::fabs(a - b) <= kEpsilon; }

inline constexpr double kScreenWidth = 1136;
inline constexpr double kScreenHeight = 640;

}  // namespace eg
