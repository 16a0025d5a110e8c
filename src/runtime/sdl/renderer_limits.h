#pragma once
// What the files of the SDL renderer share among themselves: the limits of
// its picture and text caches, and two conversions. Not for anyone else.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace eg::sdl_render {

// Above this, pictures not drawn lately are let go (they come back on demand).
// Scaled with the window's pixels per layout unit, squared, above 1. About
// one field background and the pictures of a busy hunt; where field
// backgrounds are held packed instead of as textures, the hunt's pictures
// (about 11 MB on the busiest ground) and a little more.
inline constexpr std::size_t kSpriteBudget = std::size_t{32} << 20;
inline constexpr std::size_t kSpriteBudgetFieldsPacked = std::size_t{14} << 20;
// After this many bytes of pictures are let go (a level's worth), the heap's
// free memory is handed back to the system.
inline constexpr std::size_t kTrimAfterBytes = std::size_t{4} << 20;
// Pictures above this many pixels (the field backgrounds) are made only when
// first drawn and let go again a while after they stop being drawn; one
// field's background is in memory at a time.
inline constexpr double kLargePixels = 2.0 * 1024 * 1024;
// Kept through the screens between two levels, which often share one.
inline constexpr std::uint64_t kLargeIdleFrames = 900;
// They are rasterised in bands of about this many bytes (a field in four:
// thinner bands cost the rasteriser noticeably more in all).
inline constexpr double kBandBytes = 4.2 * 1024 * 1024;
// Strips of sub-images above this many pixels (drawn enlarged) come in bands
// of about this many bytes, so that one is never held whole twice
// over, as the rasterised picture and as its texture.
inline constexpr double kBandedSpritePixels = 0.5 * 1024 * 1024;
inline constexpr double kSpriteBandBytes = 1024 * 1024;
// Pictures above this many pixels are a screen's backdrop rather than a
// sprite (a 1136 x 640 screen is 0.7 million): a frame drawn before its
// backdrop is ready is not shown, for a few frames.
inline constexpr double kBackdropPixels = 0.5 * 1024 * 1024;
// A packed picture's rows are marked every this many columns.
inline constexpr int kRunMark = 128;
// Pictures kept packed (field backgrounds), at most.
inline constexpr std::size_t kKeptPacked = 3;
inline constexpr std::size_t kTextCacheSize = 512;
inline constexpr std::size_t kTextBudget = std::size_t{3} << 18;  // bytes of text pictures
inline constexpr std::size_t kWhiteBlocks = 32;                   // texts kept in plain white
// Scaled copies of pictures (software renderer): let go after this many
// frames unused, and the oldest first above the budget. A frame that shows
// more than the budget holds scales the rest for their draws only (smooth
// scaling: straight into the frame).
inline constexpr std::uint64_t kScaledIdleFrames = 90;
inline constexpr std::size_t kScaledBudget = std::size_t{2} << 20;
// How long a frame waits in all for pictures first drawn in it (window).
inline constexpr std::chrono::microseconds kFirstDrawWait{3000};
// Sprites drawn larger than this are rasterised larger: at the largest
// scale they have been drawn at so far, rounded up to a quarter, at most
// twice the window's scale (a tier, in quarters: kTierPlain is 1:1).
inline constexpr double kEnlargedScale = 1.25;
inline constexpr int kTierPlain = 4, kTierMost = 8;
inline int rasterTier(double enlarge) {
  if (!(enlarge > kEnlargedScale)) return kTierPlain;
  return std::min(kTierMost, static_cast<int>(std::ceil(enlarge * 4)));
}

inline float f(double v) { return static_cast<float>(v); }
inline SDL_FRect whole(const SDL_Rect& r) { return {f(r.x), f(r.y), f(r.w), f(r.h)}; }

}  // namespace eg::sdl_render
