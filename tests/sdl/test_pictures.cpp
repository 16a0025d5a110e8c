// Pictures reach the SVG rasteriser only when they are the ones the game was
// built with (unless the check is off, for a developer's asset folder).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "runtime/sdl/raster.h"
#include "runtime/sha256.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

// One file on disk goes through rasterisePicture four times and only the job's hash changes, so
// the outcome can depend on nothing else. A refused picture has no surface, is marked missing and
// leaves exactly one warning; a drawn one leaves none.
TEST(PictureCheckTest, OnlyPicturesWithTheBuiltInHashAreRasterised) {
  test::TempDir dir;
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
      "<rect width='10' height='10' fill='red'/></svg>";
  const auto path = dir.path() / "spr_test.svg";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the rasteriser opens it.
  std::ofstream(path) << svg;
  const struct {
    const char* name;
    // nullopt turns the check off, which is different from holding a hash that does not match.
    std::optional<std::string> sha256;
    bool drawn;
  } cases[] = {{"no check", std::nullopt, true},
               {"matching", sha256Hex(svg), true},
               {"not shipped", "", false},
               {"changed", sha256Hex(svg + " "), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RasterJob job;
    job.index = 0;
    job.path = path.string();
    job.width = job.height = 10;
    job.sha256 = c.sha256;
    RasterResult r = rasterisePicture(job);
    EXPECT_EQ(!r.missing, c.drawn);
    EXPECT_EQ(r.surface != nullptr, c.drawn);
    EXPECT_EQ(r.warnings.size(), c.drawn ? 0u : 1u);
    // The surface belongs to the caller, so each round frees its own.
    if (r.surface) SDL_FreeSurface(r.surface);
  }
}

TEST(PictureBandTest, TheRootViewBoxAndHeightAreNarrowedToTheRows) {
  const struct {
    const char* what;
    std::string svg;
    // Pixels of the whole picture drawn `height` tall. With a box 80 units high drawn 160 tall, a
    // row is half a unit, so rows 40 to 79 become y 20 and height 20.
    int height, y0, rows;
    std::string expected;  // "" for no band
  } cases[] = {
      {"single quotes", "<svg viewBox='0 0 100 80' width='100' height='80'><g/></svg>", 160, 40, 40,
       ""},  // left whole: the shipped files quote with " only
      {"view box first",
       R"x(<svg xmlns="x" viewBox="0 0 100 80" width="100" height="80"><rect width="5"/></svg>)x",
       160, 40, 40,
       R"x(<svg xmlns="x" viewBox="0 20 100 20" width="100" height="20"><rect width="5"/></svg>)x"},
      {"height first, offset box",
       R"x(<svg height="800" width="5120" viewBox="10,100 5120,800"><path/></svg>)x", 800, 160, 160,
       R"x(<svg height="160" width="5120" viewBox="10 260 5120 160"><path/></svg>)x"},
      {"stroke-width is not the width",
       R"x(<svg stroke-width="2" height="80" viewBox="0 0 10 80"/>)x", 80, 0, 8, ""},
      {"no view box", R"x(<svg width="10" height="80"/>)x", 80, 0, 8, ""},
      {"its own aspect rule",
       R"x(<svg width="10" height="80" viewBox="0 0 10 80" preserveAspectRatio="none"/>)x", 80, 0,
       8, ""},
      {"a height with a unit", R"x(<svg width="10" height="80px" viewBox="0 0 10 80"/>)x", 80, 0, 8,
       ""},
      {"rows past the bottom", R"x(<svg width="10" height="80" viewBox="0 0 10 80"/>)x", 80, 76, 8,
       ""},
      {"an svg element inside is left alone",
       R"x(<?xml version="1.0"?><svg width="10" height="80" viewBox="0 0 10 80"><svg height="5"/></svg>)x",
       80, 40, 40,
       R"x(<?xml version="1.0"?><svg width="10" height="40" viewBox="0 40 10 40"><svg height="5"/></svg>)x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The text is compared exactly: attribute order and the width stay as they were, while a box
    // written with commas comes back with spaces. In the offset case y becomes 100 + 160 = 260.
    EXPECT_EQ(svgBand(c.svg, c.height, c.y0, c.rows), c.expected);
  }
}

TEST(PictureBandTest, BandsHoldTheRowsOfTheWholePicture) {
  // Shapes across the bands' edges, with soft edges and a gradient.
  const auto svg = std::make_shared<const std::string>(
      R"x(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200" viewBox="0 0 300 200">)x"
      R"x(<defs><linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%">)x"
      R"x(<stop offset="0" stop-color="#f3a7a0"/><stop offset="1" stop-color="#4f9a44"/>)x"
      R"x(</linearGradient></defs><rect width="300" height="200" fill="url(#g)"/>)x"
      R"x(<circle cx="150" cy="100" r="70" fill="#2060c0"/>)x"
      R"x(<path d="M10 190 Q150 -40 290 190 Z" fill="#e0c030" fill-opacity="0.6"/></svg>)x");
  RasterJob job;
  job.svg = svg;
  job.strip = false;
  job.width = 300;
  job.height = 200;
  // Made before bandRows is set, so this is the unbanded reference for every band below.
  RasterResult whole = rasterisePicture(job);
  ASSERT_NE(whole.surface, nullptr);
  EXPECT_TRUE(whole.opaque);
  // 200 rows in bands of 48 make five bands: four full ones cover 192 rows and the last holds the
  // remaining 8.
  job.bandRows = 48;
  int rows = 0, most = 0;
  for (int band = 0; band < 5; ++band) {
    job.band = band;
    RasterResult r = rasterisePicture(job);
    ASSERT_NE(r.surface, nullptr);
    EXPECT_EQ(r.band, band);
    EXPECT_EQ(r.bands, 5);
    EXPECT_EQ(r.bandY, band * 48);
    EXPECT_EQ(r.fullW, 300);
    EXPECT_EQ(r.fullH, 200);
    EXPECT_EQ(r.surface->w, 300);
    EXPECT_EQ(r.surface->h, band < 4 ? 48 : 8);
    // The loop below compares raw bytes, which means something only if both surfaces order their
    // channels alike.
    EXPECT_EQ(r.pixelFormat, whole.pixelFormat);
    // Row y of the band is row bandY + y of the whole picture. Each surface steps by its own
    // pitch, as the two may pad their rows differently.
    for (int y = 0; y < r.surface->h; ++y)
      for (int x = 0; x < 300 * 4; ++x) {
        const auto* a = static_cast<const Uint8*>(r.surface->pixels) + y * r.surface->pitch;
        const auto* b =
            static_cast<const Uint8*>(whole.surface->pixels) + (r.bandY + y) * whole.surface->pitch;
        most = std::max(most, std::abs(a[x] - b[x]));
      }
    rows += r.surface->h;
    SDL_FreeSurface(r.surface);
  }
  EXPECT_EQ(rows, 200);
  // The rasteriser's arithmetic runs a hair differently on a shifted view.
  EXPECT_LE(most, 8);
  SDL_FreeSurface(whole.surface);
}

TEST(PictureBandTest, APackedBandUnpacksToTheSamePixels) {
  SDL_Surface* band = SDL_CreateRGBSurfaceWithFormat(0, 64, 3, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(band, nullptr);
  auto* px = static_cast<std::uint32_t*>(band->pixels);
  // With 64 pixels to a row, the first colour runs on into row 1 and the second into row 2, whose
  // last 12 pixels all differ. Packing therefore meets long runs, runs cut by a row's end and
  // single pixels.
  for (int i = 0; i < 64 * 3; ++i)
    px[i] = i < 100 ? 0xff102030u : (i < 180 ? 0x80ffffffu : static_cast<std::uint32_t>(i));
  const auto packed = packBand(band, 40);
  ASSERT_NE(packed, nullptr);
  // The first word is the number handed to packBand, the second the row count. The width is not
  // read from here; unpackBand is told it.
  EXPECT_EQ((*packed)[0], 40u);
  EXPECT_EQ((*packed)[1], 3u);
  SDL_Surface* back = unpackBand(*packed, 64);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->h, 3);
  for (int y = 0; y < 3; ++y)
    EXPECT_EQ(std::memcmp(static_cast<Uint8*>(back->pixels) + y * back->pitch,
                          static_cast<Uint8*>(band->pixels) + y * band->pitch, 64 * 4),
              0);
  SDL_FreeSurface(back);
  // Malformed: runs past a row's end, short of it, or a width that does not match.
  PackedBand broken = *packed;
  // The first word after those two; one more makes the first row overrun its 64 pixels.
  broken[2] += 1;
  EXPECT_EQ(unpackBand(broken, 64), nullptr);
  broken = *packed;
  broken.pop_back();
  EXPECT_EQ(unpackBand(broken, 64), nullptr);
  EXPECT_EQ(unpackBand(*packed, 63), nullptr);
  // Every pixel different: not worth keeping packed.
  for (int i = 0; i < 64 * 3; ++i) px[i] = static_cast<std::uint32_t>(i);
  // packBand leaves the band with its caller, so the same surface can be refilled, packed again
  // and then freed.
  EXPECT_EQ(packBand(band, 0), nullptr);
  SDL_FreeSurface(band);
}

}  // namespace
}  // namespace eg
