// Stretching a picture row by row must give exactly what SDL's own linear
// stretch gives, whole or any part of it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "runtime/sdl/stretch.h"

namespace eg {
namespace {

TEST(StretchTest, MatchesSdlsLinearStretchAtEverySize) {
  if (!LinearStretch::matchesSdl()) GTEST_SKIP() << "SDL rounds otherwise on this processor";
  std::mt19937 rng(3);
  struct Size {
    int sw, sh, w, h;
  };
  // Shrunk (as a finer picture drawn small), grown (a pop-up's text), by
  // odd ratios, to and from a single pixel each way, and unscaled one way.
  const Size sizes[] = {{80, 60, 61, 47},  {80, 60, 40, 30}, {31, 17, 40, 22},   {64, 20, 83, 26},
                        {5, 5, 17, 3},     {1, 9, 7, 13},    {9, 1, 13, 7},      {1, 1, 5, 4},
                        {7, 6, 1, 1},      {2, 2, 9, 9},     {150, 70, 150, 91}, {97, 33, 41, 33},
                        {300, 120, 11, 5}, {3, 40, 29, 37}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.sw << "x" << s.sh << " to " << s.w << "x" << s.h);
    // The source a part of a larger picture, as a sub-image of a strip.
    const int padX = 3, padY = 2;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, s.sw + 2 * padX, s.sh + 2 * padY, 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, s.w, s.h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(src && dst);
    auto* sp = static_cast<std::uint32_t*>(src->pixels);
    for (int i = 0; i < src->w * src->h; ++i) {
      std::uint32_t p = static_cast<std::uint32_t>(rng());
      if (i % 5 == 0) p |= 0xff000000u;  // the extremes of every channel
      if (i % 7 == 0) p &= 0x00ff00ffu;
      sp[i] = p;
    }
    SDL_Rect from{padX, padY, s.sw, s.sh};
    ASSERT_EQ(SDL_SoftStretchLinear(src, &from, dst, nullptr), 0);
    LinearStretch stretch;
    stretch.set(s.sw, s.sh, s.w, s.h);
    const std::uint32_t* corner = sp + padY * (src->pitch / 4) + padX;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(s.w));
    int wrong = 0;
    for (int y = 0; y < s.h; ++y) {
      // The whole row, then a part of it starting inside (as cut by the view).
      stretch.row(corner, src->pitch / 4, y, 0, s.w, row.data());
      const auto* want = static_cast<const std::uint32_t*>(dst->pixels) + y * (dst->pitch / 4);
      for (int x = 0; x < s.w; ++x) wrong += row[static_cast<std::size_t>(x)] != want[x];
      const int x0 = s.w / 3, n = s.w - x0 - s.w / 4;
      if (n <= 0) continue;
      stretch.row(corner, src->pitch / 4, y, x0, n, row.data());
      for (int x = 0; x < n; ++x) wrong += row[static_cast<std::size_t>(x)] != want[x0 + x];
    }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
  }
}

}  // namespace
}  // namespace eg
