// Straight-alpha ARGB8888 pixels blended over 32-bit pixels with the colour
// channels in the same places (RGB888 or ARGB8888), a few pixels at a time.
// The result is bit for bit what SDL's own software blit gives: a pixel with
// no coverage leaves the target alone, a fully covering one is copied, and
// the rest are mixed as (s * a >> 8) + (d * (255 - a) >> 8) per channel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eg {

// An alpha of 0..1 as the byte SDL blends with (outside the range: clamped).
inline std::uint8_t alphaByte(double a) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
}

// `w` x `h` pixels; the pitches are in pixels.
void blendOver(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch, int w,
               int h);

// The same with the picture tinted by (r, g, b) and faded by `alpha`, as
// SDL's blit does with a colour or alpha modulation set, into an RGB888
// target: the source's colour and alpha are each multiplied by the tint
// (x * m / 255, rounded down), the colour by the alpha, and the target by
// what is left (d * (255 - a) / 255); the target's unused top byte comes
// out 0.
void blendOverTinted(const std::uint32_t* src, int srcPitch, std::uint32_t* dst, int dstPitch,
                     int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                     std::uint8_t alpha);

// A see-through colour (alpha below 255) blended over `w` x `h` RGB888
// pixels as SDL's software renderer fills a blended rectangle: the colour
// multiplied by its alpha, plus the target by what is left (each x * m / 255
// rounded down); the unused top byte comes out 0.
void blendFill(std::uint32_t* dst, int dstPitch, int w, int h, std::uint8_t r, std::uint8_t g,
               std::uint8_t b, std::uint8_t alpha);

// Pixels fromX .. fromX + w - 1 of a row held as runs, (length, pixel) pairs,
// into out: `runs` is the pair whose run holds fromX, and it begins at x.
void unpackRuns(const std::uint32_t* runs, int x, int fromX, int w, std::uint32_t* out);

}  // namespace eg
