// Blending a picture straight into the frame must give what SDL's own
// software blit gives for the same pixels.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "runtime/sdl/blend.h"

namespace eg {
namespace {

TEST(BlendTest, MatchesSdlsBlitForEveryKindOfPixelAndWidth) {
  std::mt19937 rng(7);
  const auto pixel = [&](bool sourceAlpha) {
    std::uint32_t p = static_cast<std::uint32_t>(rng());
    if (sourceAlpha) {
      // Plenty of the two cases blits treat apart: bare and fully covering.
      const auto pick = rng() % 3;
      if (pick == 0) p &= 0x00ffffffu;
      if (pick == 1) p |= 0xff000000u;
    }
    return p;
  };
  for (Uint32 target : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
    for (int w : {1, 3, 4, 5, 8, 11, 64}) {
      SCOPED_TRACE(testing::Message() << SDL_GetPixelFormatName(target) << " width " << w);
      const int h = 3;
      SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, target);
      ASSERT_TRUE(src && dst);
      std::vector<std::uint32_t> ours(static_cast<std::size_t>(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          static_cast<std::uint32_t*>(src->pixels)[y * src->pitch / 4 + x] = pixel(true);
          const std::uint32_t d = pixel(false);
          static_cast<std::uint32_t*>(dst->pixels)[y * dst->pitch / 4 + x] = d;
          ours[static_cast<std::size_t>(y * w + x)] = d;
        }
      blendOver(static_cast<const std::uint32_t*>(src->pixels), src->pitch / 4, ours.data(), w, w,
                h);
      SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
      ASSERT_EQ(SDL_BlitSurface(src, nullptr, dst, nullptr), 0);
      int worst = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const std::uint32_t a = ours[static_cast<std::size_t>(y * w + x)];
          const std::uint32_t b = static_cast<std::uint32_t*>(dst->pixels)[y * dst->pitch / 4 + x];
          // Colour only: an RGB888 target keeps no alpha.
          for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) -
                                             static_cast<int>((b >> shift) & 255)));
        }
      // SDL's blits round a level apart on some processors.
      EXPECT_LE(worst, 1);
      SDL_FreeSurface(src);
      SDL_FreeSurface(dst);
    }
  }
}

// Tinted and faded (a text in its colour, a picture fading out): SDL's blit
// with a colour or alpha modulation set, into the window's RGB888 pixels.
TEST(BlendTest, TintedMatchesSdlsModulatedBlit) {
  std::mt19937 rng(11);
  struct Tint {
    Uint8 r, g, b, a;
  };
  for (const Tint t : {Tint{255, 255, 255, 128}, Tint{0, 0, 0, 153}, Tint{255, 215, 0, 255},
                       Tint{255, 240, 160, 1}, Tint{17, 99, 250, 254}, Tint{255, 255, 255, 0}}) {
    for (int w : {1, 3, 4, 5, 9, 64}) {
      SCOPED_TRACE(testing::Message() << "tint " << int{t.r} << "," << int{t.g} << "," << int{t.b}
                                      << " alpha " << int{t.a} << " width " << w);
      const int h = 3;
      SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
      ASSERT_TRUE(src && dst);
      std::vector<std::uint32_t> ours(static_cast<std::size_t>(w) * h);
      for (int i = 0; i < w * h; ++i) {
        std::uint32_t p = static_cast<std::uint32_t>(rng());
        if (i % 3 == 0) p &= 0x00ffffffu;  // bare
        if (i % 3 == 1) p |= 0xff000000u;  // fully covering
        const std::uint32_t d = static_cast<std::uint32_t>(rng());
        const int y = i / w, x = i % w;
        static_cast<std::uint32_t*>(src->pixels)[y * src->pitch / 4 + x] = p;
        static_cast<std::uint32_t*>(dst->pixels)[y * dst->pitch / 4 + x] = d;
        ours[static_cast<std::size_t>(i)] = d;
      }
      blendOverTinted(static_cast<const std::uint32_t*>(src->pixels), src->pitch / 4, ours.data(),
                      w, w, h, t.r, t.g, t.b, t.a);
      SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceColorMod(src, t.r, t.g, t.b);
      SDL_SetSurfaceAlphaMod(src, t.a);
      ASSERT_EQ(SDL_BlitSurface(src, nullptr, dst, nullptr), 0);
      int worst = 0;
      for (int i = 0; i < w * h; ++i) {
        const std::uint32_t a = ours[static_cast<std::size_t>(i)];
        const std::uint32_t b =
            static_cast<std::uint32_t*>(dst->pixels)[(i / w) * dst->pitch / 4 + i % w];
        for (int shift : {0, 8, 16})
          worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) -
                                           static_cast<int>((b >> shift) & 255)));
      }
      EXPECT_EQ(worst, 0);
      SDL_FreeSurface(src);
      SDL_FreeSurface(dst);
    }
  }
}

// A see-through rectangle over the window's pixels, as SDL's software
// renderer fills one blended (its rectangle cut to whole pixels as SDL cuts it).
TEST(BlendTest, FillMatchesSdlsBlendedRectangle) {
  std::mt19937 rng(5);
  SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, 37, 9, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdl);
  ASSERT_TRUE(sdl && r);
  for (const int alpha : {0, 1, 77, 128, 240, 254}) {
    SCOPED_TRACE(testing::Message() << "alpha " << alpha);
    auto* px = static_cast<std::uint32_t*>(sdl->pixels);
    std::vector<std::uint32_t> ours(37 * 9);
    for (std::size_t i = 0; i < ours.size(); ++i)
      px[i] = ours[i] = static_cast<std::uint32_t>(rng());
    const Uint8 cr = static_cast<Uint8>(rng()), cg = static_cast<Uint8>(rng()),
                cb = static_cast<Uint8>(rng());
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, cr, cg, cb, static_cast<Uint8>(alpha));
    const SDL_FRect rect{2.6f, 1.2f, 30.9f, 6.7f};  // cut to 2, 1, 30 x 6
    ASSERT_EQ(SDL_RenderFillRectF(r, &rect), 0);
    SDL_RenderFlush(r);
    blendFill(ours.data() + 37 + 2, 37, 30, 6, cr, cg, cb, static_cast<std::uint8_t>(alpha));
    for (std::size_t i = 0; i < ours.size(); ++i)
      ASSERT_EQ(ours[i] & 0xffffff, px[i] & 0xffffff) << "pixel " << i % 37 << "," << i / 37;
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(sdl);
}

// A row held as runs, unpacked from every place and to every width: each
// pixel the run it lies in, and nothing written outside the part asked for
// (runs are written in groups of four that may reach into the next ones).
TEST(BlendTest, RunsUnpackToThePixelsTheyHoldAndNoFurther) {
  std::mt19937 rng(3);
  std::vector<std::uint32_t> runs, plain;
  for (std::uint32_t pixel = 1; plain.size() < 61; ++pixel) {
    const auto length = static_cast<std::uint32_t>(1 + rng() % 9);
    runs.insert(runs.end(), {length, pixel});
    plain.insert(plain.end(), length, pixel);
  }
  const int rowW = static_cast<int>(plain.size());
  constexpr std::uint32_t kUntouched = 0xdeadbeef;
  for (int fromX = 0; fromX < rowW; ++fromX)
    for (int w = 1; fromX + w <= rowW; ++w) {
      // The pair whose run holds fromX, and where that run begins.
      std::size_t at = 0;
      int x = 0;
      while (x + static_cast<int>(runs[at]) <= fromX) x += static_cast<int>(runs[at]), at += 2;
      std::vector<std::uint32_t> out(static_cast<std::size_t>(rowW) + 8, kUntouched);
      unpackRuns(&runs[at], x, fromX, w, out.data() + 4);
      for (int i = -4; i < rowW + 4; ++i) {
        const std::uint32_t want =
            i >= 0 && i < w ? plain[static_cast<std::size_t>(fromX + i)] : kUntouched;
        ASSERT_EQ(out[static_cast<std::size_t>(i + 4)], want)
            << "from " << fromX << ", width " << w << ", pixel " << i;
      }
    }
}

}  // namespace
}  // namespace eg
