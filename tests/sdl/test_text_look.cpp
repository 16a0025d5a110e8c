// A text's outlined look is composed into one picture; it must match blending
// its layers one by one: the shadow (light text), the eight outline copies and
// the text itself.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/sdl/text_look.h"

namespace eg {
namespace {

// Coverage with soft edges, full ink and bare rows and columns.
SDL_Surface* testBlock(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  auto* p = static_cast<Uint8*>(s->pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = (y < 2 || x % 7 == 6) ? 0 : (x * 37 + y * 11) % 256;
      Uint8* px = p + y * s->pitch + x * 4;
      px[0] = px[1] = px[2] = 255;
      px[3] = static_cast<Uint8>(c);
    }
  return s;
}

// Each layer blended over the last, in straight order, in doubles.
std::vector<std::uint32_t> layered(SDL_Surface* block, Colour colour, double alpha, bool light,
                                   int d) {
  const int w = block->w, h = block->h, far = light ? 2 * d : d;
  const int W = w + d + far, H = h + d + far;
  const auto coverAt = [&](int x, int y) -> int {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return static_cast<const Uint8*>(block->pixels)[y * block->pitch + x * 4 + 3];
  };
  const auto mod = [](double a) {
    return static_cast<int>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
  };
  struct Layer {
    int ox, oy;
    double r, g, b;
    int mod;
  };
  std::vector<Layer> layers;
  const double e = light ? 0 : 255;
  if (light) layers.push_back({2 * d, 2 * d, 0, 0, 0, mod(alpha * 0.5)});
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) layers.push_back({dx * d, dy * d, e, e, e, mod(alpha * (light ? 0.85 : 0.6))});
  layers.push_back({0, 0, double(colour.r), double(colour.g), double(colour.b), mod(alpha)});
  std::vector<std::uint32_t> out;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      double acc[4] = {0, 0, 0, 0};
      for (const Layer& l : layers) {
        const double a = (coverAt(X - d - l.ox, Y - d - l.oy) * l.mod / 255) / 255.0;
        const double c[4] = {l.r, l.g, l.b, 1};
        for (int i = 0; i < 4; ++i) acc[i] = c[i] * a + acc[i] * (1 - a);
      }
      const int cov = static_cast<int>(acc[3] * 255 + 0.5);
      std::uint32_t px = 0;
      if (cov > 0) {
        px = static_cast<std::uint32_t>(std::min(cov, 255)) << 24;
        for (int i = 0; i < 3; ++i)
          px |= static_cast<std::uint32_t>(std::min(static_cast<int>(acc[i] / acc[3] + 0.5), 255))
                << (16 - 8 * i);
      }
      out.push_back(px);
    }
  return out;
}

TEST(TextLookTest, ComposedLookMatchesItsLayersBlendedOneByOne) {
  // Composing keeps its buffers from text to text: a larger text inked all
  // over goes first, so that a bare row read by mistake would show its ink.
  SDL_Surface* inkedAll = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(inkedAll, nullptr, SDL_MapRGBA(inkedAll->format, 255, 255, 255, 255));
  SDL_FreeSurface(composeLook(inkedAll, {250, 220, 40}, 1.0, true, 3));
  SDL_FreeSurface(inkedAll);
  SDL_Surface* block = testBlock(23, 13);
  struct Case {
    Colour colour;
    double alpha;
    bool light;
    int d;
  };
  for (const Case& c : {Case{{250, 220, 40}, 1.0, true, 2}, Case{{250, 220, 40}, 0.45, true, 1},
                        Case{{30, 60, 20}, 1.0, false, 1}, Case{{30, 60, 20}, 0.2, false, 3}}) {
    SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " light " << c.light << " d " << c.d);
    SDL_Surface* got = composeLook(block, c.colour, c.alpha, c.light, c.d);
    ASSERT_NE(got, nullptr);
    const std::vector<std::uint32_t> want = layered(block, c.colour, c.alpha, c.light, c.d);
    ASSERT_EQ(got->w * got->h, static_cast<int>(want.size()));
    int worst = 0, inked = 0;
    for (int y = 0; y < got->h; ++y)
      for (int x = 0; x < got->w; ++x) {
        const std::uint32_t g =
            static_cast<const std::uint32_t*>(got->pixels)[y * got->pitch / 4 + x];
        const std::uint32_t w = want[static_cast<std::size_t>(y * got->w + x)];
        inked += w != 0;
        // Colour is only worth comparing where there is coverage to show it.
        for (int shift = 0; shift < 32; shift += 8) {
          if (shift < 24 && (w >> 24) < 8) continue;
          worst = std::max(worst, std::abs(static_cast<int>((g >> shift) & 255) -
                                           static_cast<int>((w >> shift) & 255)));
        }
      }
    EXPECT_GT(inked, got->w * got->h / 3);
    EXPECT_LE(worst, 1);
    SDL_FreeSurface(got);
  }
  SDL_FreeSurface(block);
}

}  // namespace
}  // namespace eg
